#include "core/runs/message_file.h"

#include "core/platform/file_io.h"

namespace korvisto {

bool WriteMessageFile(const Engine& engine, const std::string& app_data_folder) {
  if (engine.RunMessages.Count() == 0 || engine.TargetBase.empty()) return false;
  WriteFileAtomically(app_data_folder + kMessageFileName,
                      [&engine](const ContentSink& write) { engine.RunMessages.WriteText(write); });
  return true;
}

}  // namespace korvisto
