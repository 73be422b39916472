#include "core/dir_scan.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/path_utils.h"
#include "core/platform/clock.h"
#include "core/platform/file_system.h"
#include "core/wildcard.h"

namespace korvisto {

void DelayWithMessages(int32_t milliseconds, Host& host) {
  if (milliseconds < 1) return;
  const uint32_t start = GetTickCount();
  uint32_t now;
  do {
    now = GetTickCount();
    host.ProcessMessages();
    SleepMs(1);
  } while (now - start < static_cast<uint32_t>(milliseconds));
}

void ScanTree(const std::string& folder, const std::string& mask, int32_t pause_ms, Host& host,
              const EntryCallback& entry) {
  if (folder.empty()) return;
  // One frame per folder on the current descent path, with the subfolders still to walk.
  struct Frame {
    std::string path;
    dev_t device;
    ino_t inode;
    std::vector<FolderContents::Folder> folders;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  const auto wanted = [&](std::string_view name) { return MatchesMask(name, mask); };
  // Lists `path`, reports its files and pushes its frame; false once `entry` stops the walk.
  const auto enter = [&](std::string path, dev_t device, ino_t inode) {
    DelayWithMessages(pause_ms, host);
    auto contents = ReadFolder(path, wanted);
    if (!contents) return true;
    for (const auto& file : contents->files) {
      if (!entry(path, SearchRec{file.name, file.stat.size, TimespecToDateTime(file.stat.mtime)})) {
        return false;
      }
    }
    stack.push_back({std::move(path), device, inode, std::move(contents->folders)});
    return true;
  };

  const std::string root = IncludeTrailingPathDelimiter(folder);
  // A root that is no folder cannot be listed either, so its stand-in identity is never compared.
  const auto [root_device, root_inode] = FolderIdentity(root).value_or(std::pair<dev_t, ino_t>{});
  if (!enter(root, root_device, root_inode)) return;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.folders.size()) {
      stack.pop_back();
      continue;
    }
    const FolderContents::Folder& sub = top.folders[top.next++];
    const bool on_path = std::any_of(stack.begin(), stack.end(), [&](const Frame& frame) {
      return frame.device == sub.device && frame.inode == sub.inode;
    });
    if (on_path) continue;
    // enter() takes copies: `top` and `sub` point into the stack, which it grows.
    if (!enter(top.path + sub.name + "/", sub.device, sub.inode)) return;
  }
}

}  // namespace korvisto
