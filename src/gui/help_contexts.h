// The help context numbers of the program's windows and questions. Each one names the help page
// <number>.html in data/help; kNone marks a question without a page of its own.
#pragma once

namespace korvisto::gui::help {

inline constexpr int kNone = 0;
inline constexpr int kMainWindow = 100;
inline constexpr int kSettings = 200;
inline constexpr int kRestore = 300;
inline constexpr int kMessages = 400;
inline constexpr int kClean = 700;
inline constexpr int kNoDefaultConfiguration = 900;
inline constexpr int kSelectiveRestore = 1000;
inline constexpr int kVersions = 1200;
inline constexpr int kSearchReplace = 1500;
inline constexpr int kInfo = 2000;

// Every context that has a page.
inline constexpr int kAll[] = {
    kMainWindow,       kSettings, kRestore,       kMessages, kClean, kNoDefaultConfiguration,
    kSelectiveRestore, kVersions, kSearchReplace, kInfo};

}  // namespace korvisto::gui::help
