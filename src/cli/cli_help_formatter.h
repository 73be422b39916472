// The layout of korvisto-cli's help texts, which CLI11 makes from the declared grammar.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>

namespace korvisto::cli {

// Descriptions are flowing text, wrapped to the width beside the names.
class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter() { column_width(kNameColumns); }

  std::string make_description(const CLI::App* app) const override;
  // An option shows the name of its value only: which options exclude or need each other, the
  // parser says when it happens.
  std::string make_option_opts(const CLI::Option* option) const override;
  std::string make_option_desc(const CLI::Option* option) const override;
  std::string make_subcommand(const CLI::App* command) const override;

 private:
  static constexpr size_t kNameColumns = 24;
  static constexpr size_t kTextColumns = 79 - kNameColumns;
};

}  // namespace korvisto::cli
