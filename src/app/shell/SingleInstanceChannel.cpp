#include "app/shell/SingleInstanceChannel.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

namespace tallyvane {

namespace {

constexpr const char* lockName = "instance.lock";
constexpr const char* socketName = "instance.socket";

QString qtPath(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

// Whether the other end of a connected local socket runs as this user.
bool peerIsSameUser(qintptr descriptor) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
    return false;
  return size == sizeof credentials && credentials.uid == getuid();
}

bool isPrivateFolderOfUser(const std::filesystem::path& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0)
    return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 0777) == 0700;
}

std::filesystem::path ensurePrivateFolder(const std::filesystem::path& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    throw InstanceChannelError();
  if (!isPrivateFolderOfUser(path))
    throw InstanceChannelError();
  return path;
}

// $XDG_CACHE_HOME when that is an absolute path, otherwise ~/.cache; made when missing.
std::filesystem::path cacheFolderOfUser() {
  std::filesystem::path cache;
  if (const char* configured = std::getenv("XDG_CACHE_HOME");
      configured != nullptr && std::filesystem::path(configured).is_absolute()) {
    cache = configured;
  } else {
    std::filesystem::path home;
    if (const char* variable = std::getenv("HOME"); variable != nullptr && *variable == '/') {
      home = variable;
    } else if (const passwd* account = getpwuid(getuid()); account != nullptr && account->pw_dir != nullptr) {
      home = account->pw_dir;
    }
    if (!home.is_absolute())
      throw InstanceChannelError();
    cache = home / ".cache";
  }
  std::error_code error;
  std::filesystem::create_directories(cache, error);
  return cache;
}

}  // namespace

SingleInstanceChannel::SingleInstanceChannel(std::filesystem::path folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {}

SingleInstanceChannel::~SingleInstanceChannel() {
  if (server_ != nullptr)
    server_->close();  // removes the socket file while we still hold the lock
  if (lockFd_ >= 0)
    close(lockFd_);
}

std::filesystem::path SingleInstanceChannel::runtimeFolder(std::string_view applicationId) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr) {
    const std::filesystem::path base(runtime);
    struct stat info {};
    if (base.is_absolute() && stat(base.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == getuid()) {
      return ensurePrivateFolder(base / std::string(applicationId));
    }
  }
  // Never a shared folder such as /tmp, where another user could make the folder first.
  return ensurePrivateFolder(cacheFolderOfUser() / std::string(applicationId));
}

bool SingleInstanceChannel::claimPrimary() {
  if (server_ != nullptr)
    return true;
  if (!isPrivateFolderOfUser(folder_))
    throw InstanceChannelError();
  if (lockFd_ < 0) {
    lockFd_ = open((folder_ / lockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0)
      throw InstanceChannelError();
  }
  if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK)
      return false;
    throw InstanceChannelError();
  }
  // We hold the lock, so a socket file here is what an instance that ended abnormally left.
  const QString path = qtPath(folder_ / socketName);
  QLocalServer::removeServer(path);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(path)) {
    delete server_;
    server_ = nullptr;
    throw InstanceChannelError();
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstanceChannel::acceptConnections);
  return true;
}

void SingleInstanceChannel::acceptConnections() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsSameUser(socket->socketDescriptor())) {
      socket->abort();
      continue;
    }
    // A peer that sends nothing, or never ends its line, is cut off.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, &QLocalSocket::abort);
    timer->start(connectionTimeout_);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    readFrom(socket);
  }
}

void SingleInstanceChannel::readFrom(QLocalSocket* socket) {
  if (socket->state() != QLocalSocket::ConnectedState)
    return;
  auto buffer = socket->property("tallyvaneLine").toByteArray();
  buffer += socket->read(static_cast<qint64>(InstanceMessage::maxLineBytes) + 1 - buffer.size());
  const auto end = buffer.indexOf('\n');
  if (end < 0) {
    if (static_cast<std::size_t>(buffer.size()) > InstanceMessage::maxLineBytes) {
      socket->abort();  // longer than any message: drop it unread
      return;
    }
    socket->setProperty("tallyvaneLine", buffer);
    return;
  }
  socket->setProperty("tallyvaneLine", QByteArray());
  // One line per connection: whatever follows is never read.
  socket->disconnectFromServer();
  const auto message =
      InstanceMessage::parse(std::string_view(buffer.constData(), static_cast<std::size_t>(end)));
  if (message)
    Q_EMIT messageReceived(*message);
}

bool SingleInstanceChannel::send(const std::filesystem::path& folder, const InstanceMessage& message,
                                 std::chrono::milliseconds timeout) {
  const auto line = message.line();
  if (!line || !isPrivateFolderOfUser(folder))
    return false;
  const QDeadlineTimer deadline(timeout);
  const QString path = qtPath(folder / socketName);
  QLocalSocket socket;
  for (;;) {
    socket.connectToServer(path);
    if (socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0))))
      break;
    // The running instance may hold the lock and not listen yet.
    if (deadline.hasExpired())
      return false;
    QThread::msleep(50);
  }
  if (!peerIsSameUser(socket.socketDescriptor()))
    return false;
  socket.write(line->data(), static_cast<qint64>(line->size()));
  if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
    return false;
  // The running instance closes the connection once it has read the line.
  if (socket.state() != QLocalSocket::UnconnectedState &&
      !socket.waitForDisconnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
    return false;
  }
  return true;
}

}  // namespace tallyvane
