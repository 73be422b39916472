/*
 * Decides by a file lock which program owns a configuration file, and carries the wish to show its
 * window over a local socket. Claim tries the lock: the winner listens, and the loser sends a
 * short message, which reaches the winner's event loop and becomes showRequested. Both sides build
 * the lock and socket paths from folder_ and name_, so these must come out alike in two starts on
 * one file.
 */
#include "gui/single_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstdio>

#include "core/base/path_utils.h"
#include "core/platform/file_system.h"
#include "gui/text.h"

namespace korvisto::gui {
namespace {

constexpr char kShow[] = "show\n";
constexpr int kAnswerWaitMs = 1000;
// How long a second start waits for the first to listen, which it does right after its lock.
constexpr int kListenTries = 20;
constexpr int kListenPauseMs = 100;

// Whether `folder` is a folder (not a link to one) of the current user whose permission bits
// hold none of `forbidden`.
bool OwnFolder(const std::string& folder, mode_t forbidden) {
  if (folder.empty()) return false;
  const std::optional<FileStat> stat = StatEntry(folder, Links::kNoFollow);
  return stat && stat->kind == EntryKind::kFolder && stat->owner == getuid() &&
         (stat->mode & forbidden) == 0;
}

}  // namespace

std::optional<std::string> InstanceFolder(const std::string& runtime_folder,
                                          const std::string& config_folder) {
  // 0077 refuses any right of group or others, 0022 just their right to write: a folder of mode
  // 0755 fails the first test and passes the second.
  if (OwnFolder(runtime_folder, 0077)) return IncludeTrailingPathDelimiter(runtime_folder);
  if (OwnFolder(config_folder, 0022)) return IncludeTrailingPathDelimiter(config_folder);
  return std::nullopt;
}

QString InstanceName(const std::string& config_file) {
  // The digest is taken of the resolved path, so two spellings of one file give one name. Cut to
  // 24 hex digits, it stays short however long the path is, which matters as Unix limits the
  // length of a socket's path.
  const QByteArray digest = QCryptographicHash::hash(
      QByteArray::fromStdString(ResolvedPath(config_file)), QCryptographicHash::Sha256);
  return QStringLiteral("korvisto-%1-%2")
      .arg(getuid())
      .arg(QString::fromLatin1(digest.toHex().left(24)));
}

SingleInstance::SingleInstance(const std::string& config_file, const std::string& runtime_folder)
    : folder_(InstanceFolder(runtime_folder, ExtractFilePath(config_file))),
      name_(InstanceName(config_file)) {}

SingleInstance::~SingleInstance() {
  // The socket's file goes before the lock, so that a start in between finds neither.
  if (server_ != nullptr) server_->close();
}

SingleInstance::Role SingleInstance::Claim() {
  if (!folder_) return Role::kUnguarded;
  lock_ = std::make_unique<FileLock>(*folder_ + ToStd(name_) + ".lock");
  const Status taken = lock_->TryLock();
  if (taken.ok()) {
    Listen();
    // When listening fails, the lock stays held although the role is kUnguarded.
    return server_ != nullptr ? Role::kFirst : Role::kUnguarded;
  }
  lock_.reset();
  // Only a lock held elsewhere is worth waiting for; another failure goes on unguarded at once.
  if (IsSystemError(taken, EWOULDBLOCK)) {
    // The holder may have its lock but not yet its socket. The pauses alone add up to 2 seconds,
    // 20 times 100 ms.
    for (int i = 0; i < kListenTries; ++i) {
      if (HandOver()) return Role::kHandedOver;
      QThread::msleep(kListenPauseMs);
    }
    std::fprintf(stderr,
                 "korvisto: another Korvisto holds this configuration and does not answer; "
                 "this one goes on beside it\n");
  }
  return Role::kUnguarded;
}

void SingleInstance::Listen() {
  const QString path = FromStd(*folder_) + name_ + QStringLiteral(".socket");
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket left by a program that ended without closing it: the lock says nobody listens.
  QLocalServer::removeServer(path);
  if (!server_->listen(path)) {
    std::fprintf(stderr, "korvisto: cannot listen on %s: %s\n", ToStd(path).c_str(),
                 ToStd(server_->errorString()).c_str());
    delete server_;
    server_ = nullptr;
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] {
    // One signal may stand for several waiting clients, so the queue is emptied.
    while (QLocalSocket* client = server_->nextPendingConnection()) {
      connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      connect(client, &QLocalSocket::readyRead, this, [this, client] {
        if (client->readAll().contains(QByteArray(kShow).trimmed())) emit showRequested();
      });
    }
  });
}

bool SingleInstance::HandOver() const {
  QLocalSocket socket;
  socket.connectToServer(FromStd(*folder_) + name_ + QStringLiteral(".socket"));
  if (!socket.waitForConnected(kAnswerWaitMs)) return false;
  const qint64 length = sizeof(kShow) - 1;
  // write may only fill a buffer, so the bytes must leave it before the socket closes; an empty
  // buffer has nothing to wait for.
  const bool sent = socket.write(kShow, length) == length &&
                    (socket.bytesToWrite() == 0 || socket.waitForBytesWritten(kAnswerWaitMs));
  socket.disconnectFromServer();
  return sent;
}

}  // namespace korvisto::gui
