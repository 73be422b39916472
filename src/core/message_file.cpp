/*
 * Writes the run's messages as one text, each line ended by CR LF; without messages or a target
 * base it writes nothing and returns false.
 */
#include "core/message_file.h"

#include "core/platform/file_io.h"

namespace korvisto {

bool WriteMessageFile(const Engine& engine, const std::string& app_data_folder) {
  if (engine.RunMessages.Count() == 0 || engine.TargetBase.empty()) return false;
  std::string content;
  for (const std::string& line : engine.RunMessages.lines()) {
    content += line;
    content += "\r\n";
  }
  WriteFileAtomically(app_data_folder + kMessageFileName, content);
  return true;
}

}  // namespace korvisto
