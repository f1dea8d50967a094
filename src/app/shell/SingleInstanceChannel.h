#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

#include <QObject>

#include "app/shell/InstanceMessage.h"
#include "foundation/UserFacingError.h"

class QLocalServer;
class QLocalSocket;

namespace tallyvane {

// Keeps one running instance per user. The first process takes a lock file and listens on a local
// socket beside it; a later process finds the lock taken, hands the running one a single line
// (a sign-in callback, "reopen", "start-new" or "stop-timer") and exits. The lock, not the socket,
// decides who runs, so the socket file a crashed instance left behind is simply replaced.
// Only the same user can talk to the socket: the folder is private, and each side checks the
// other's user id. Main thread only (`send` may run on any thread).
class SingleInstanceChannel : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds defaultTimeout{3000};

  // `folder` is a private folder of this user (see `runtimeFolder`).
  explicit SingleInstanceChannel(std::filesystem::path folder, QObject* parent = nullptr);
  ~SingleInstanceChannel() override;

  // True when this process is now the running instance and listens; false when another one holds
  // the lock. Throws InstanceChannelError when neither can be decided.
  bool claimPrimary();

  // Hands one message to the running instance: true once that instance has read it. Waits at most
  // `timeout` in all, also for an instance that has the lock but is not listening yet.
  static bool send(const std::filesystem::path& folder, const InstanceMessage& message,
                   std::chrono::milliseconds timeout = defaultTimeout);

  // The private folder of `applicationId`: inside $XDG_RUNTIME_DIR when that is an absolute
  // folder of this user, otherwise inside the user's cache folder under the home folder. The
  // folder is created with mode 0700; an existing one must belong to this user with mode 0700
  // and be no symbolic link, or InstanceChannelError is thrown.
  static std::filesystem::path runtimeFolder(std::string_view applicationId);

  // Each connection gets this long to deliver its line (tests shorten it).
  void setConnectionTimeout(std::chrono::milliseconds timeout) { connectionTimeout_ = timeout; }

 Q_SIGNALS:
  void messageReceived(const tallyvane::InstanceMessage& message);

 private:
  void acceptConnections();
  void readFrom(QLocalSocket* socket);

  std::filesystem::path folder_;
  int lockFd_ = -1;
  QLocalServer* server_ = nullptr;
  std::chrono::milliseconds connectionTimeout_ = defaultTimeout;
};

class InstanceChannelError : public UserFacingError {
 public:
  InstanceChannelError() : UserFacingError("Tallyvane couldn\u2019t check whether it is already running.") {}
};

}  // namespace tallyvane
