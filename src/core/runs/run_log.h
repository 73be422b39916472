// The run log: every line that scans and runs report (formatted from their events, see
// run_event.h), from program start to program end; the message file is written from it when the
// program ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform/descriptor.h"
#include "core/platform/file_io.h"

namespace korvisto {

// Where the run log keeps the text of its lines until the program ends.
enum class LogKeeping {
  // In memory, as one text: the window program, whose messages window shows the lines.
  kInMemory,
  // In an unnamed scratch file (OpenScratchFile), written in large pieces as the lines come, so
  // that only about 2 bytes per line and the last piece stay in memory: korvisto-cli, whose runs
  // log a line per file copied. Where no scratch file can be made or written, the text stays in
  // memory from there on.
  kScratchFile,
};

class RunLog {
 public:
  explicit RunLog(LogKeeping keeping = LogKeeping::kInMemory);

  // Appends one finished line; lines are never changed or removed.
  void Add(std::string_view line);

  int Count() const { return static_cast<int>(lengths_.size()); }

  // Line `index` (0 to Count() - 1). Fails when the scratch file cannot be read.
  Result<std::string> Line(int index) const;

  // Every line, in order. Fails when the scratch file cannot be read.
  Result<std::vector<std::string>> Lines() const;

  // Hands the text of the message file, every line followed by CR LF, to `write` in pieces, in
  // order, as far as the scratch file can be read.
  Status WriteText(const ContentSink& write) const;

 private:
  // The text goes to the scratch file, and to the message file, in pieces of this size.
  static constexpr size_t kPieceSize = 64 * 1024;

  // Every kLinesPerMark-th line's beginning is kept, the others follow from the lengths.
  static constexpr size_t kLinesPerMark = 256;

  // Bytes [begin, end) of the text: those below spilled_ from the scratch file.
  Result<std::string> Text(uint64_t begin, uint64_t end) const;
  // Line `index` (below Count()), which begins at byte `begin` of the text, without its CR LF.
  Result<std::string> LineAt(size_t index, uint64_t begin) const;
  // Writes pending_ to the scratch file; after a failure no more is written there.
  void Spill();
  // The bytes of line `index` (below Count()) with its CR LF.
  uint64_t Length(size_t index) const;

  UniqueFd scratch_;       // none: the whole text is in memory
  bool spilling_ = false;  // whether pending_ still goes to scratch_
  uint64_t spilled_ = 0;   // bytes of the text in scratch_
  std::string pending_;    // the text from spilled_ on
  // Each line's bytes with its CR LF; kLong for a line of that many or more, whose length is in
  // long_lengths_ (by its index, in order).
  static constexpr uint16_t kLong = 0xffff;
  std::deque<uint16_t> lengths_;
  std::vector<std::pair<size_t, uint64_t>> long_lengths_;
  std::vector<uint64_t> marks_;  // where line k * kLinesPerMark begins in the text
};

}  // namespace korvisto
