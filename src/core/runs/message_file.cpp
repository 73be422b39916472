/*
 * Saves the engine's run log as one text file, leaving an earlier file alone when there is nothing
 * to write.
 */
#include "core/runs/message_file.h"

#include "core/platform/file_io.h"

namespace korvisto {

Result<bool> WriteMessageFile(const Engine& engine, const std::string& app_data_folder) {
  if (engine.RunMessages.Count() == 0 || engine.TargetBase.empty()) return false;
  // The name is joined on directly, so the folder must end in a delimiter.
  const Status written = WriteFileAtomically(
      app_data_folder + kMessageFileName,
      [&engine](const ContentSink& write) { return engine.RunMessages.WriteText(write); });
  if (!written.ok()) {
    return written.failure();
  }
  return true;
}

}  // namespace korvisto
