// One window per configuration file: two programs on one file would overwrite each other's
// saves. The first program on a file holds a lock and listens on a local socket; a second start
// on the same file asks the first through the socket to bring its window to the front, and ends.
//
// Lock and socket are named after the user and the real path of the configuration file, and
// live in a folder that only the user can write (the runtime folder, else the folder of the
// configuration), so that another user can neither take the name nor listen in its place.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "core/platform/file_lock.h"

class QLocalServer;

namespace korvisto::gui {

// The folder for the lock and the socket: `runtime_folder` (XDG_RUNTIME_DIR; "" for none) when
// it is a folder of the current user that nobody else may enter, else `config_folder` when it
// is a folder of the current user that nobody else may write, else nullopt. Links are not
// followed to a folder.
std::optional<std::string> InstanceFolder(const std::string& runtime_folder,
                                          const std::string& config_folder);

// "korvisto-<uid>-<digest>": the user's number and a digest of the real path of `config_file`
// (ResolvedPath, where the file does not exist yet).
QString InstanceName(const std::string& config_file);

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Role {
    kFirst,       // this program holds the configuration file; it listens for later starts
    kHandedOver,  // a program on the same file was told to show its window: this one ends
    kUnguarded,   // there is no safe folder, or the socket fails: this program goes on alone
  };

  // For the configuration file `config_file`; InstanceFolder(runtime_folder, its folder) holds
  // the lock and the socket.
  SingleInstance(const std::string& config_file, const std::string& runtime_folder);
  ~SingleInstance() override;

  // Takes the configuration file or hands over to the program that holds it. The lock held
  // and no program answering, it waits for that program's socket for a moment, then goes on
  // unguarded with a message on stderr.
  Role Claim();

 signals:
  // A later start on the same file asked for the window.
  void showRequested();

 private:
  void Listen();
  bool HandOver() const;

  std::optional<std::string> folder_;
  QString name_;
  std::unique_ptr<FileLock> lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace korvisto::gui
