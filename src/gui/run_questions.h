// The questions that the runs which change files ask before they change anything: each says
// how many files it touches and names the first of them.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "core/runs/commands.h"
#include "core/runs/engine.h"

namespace korvisto::gui {

// How many names a question lists before "…".
inline constexpr size_t kNamesShown = 5;

// Clean: the backup files of the catalogue indices `to_delete` (in catalogue order) that it
// deletes, with their count.
QString CleanQuestion(const Engine& engine, const std::vector<int32_t>& to_delete);

// Restore and selective restore in the mode named `mode_name` below the root folder `root`:
// how many files of `plan` are new and how many replace a file that is there (each counted only
// when there is one), their size, and the places they are written to.
QString RestoreQuestion(const Engine& engine, const QString& mode_name, const std::string& root,
                        const std::vector<PlannedRestore>& plan);

}  // namespace korvisto::gui
