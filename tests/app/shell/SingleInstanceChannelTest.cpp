#include "app/shell/SingleInstanceChannel.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

namespace tallyvane {
namespace {

using Kind = InstanceMessage::Kind;

class SingleInstanceChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    folder = std::filesystem::path(root.path().toStdString()) / "instance";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  }

  // Sends from another thread while this one runs the event loop, as a second process would.
  InstanceMessage deliver(SingleInstanceChannel& primary, const InstanceMessage& message) {
    QSignalSpy received(&primary, &SingleInstanceChannel::messageReceived);
    auto sent = std::async(std::launch::async, [&] { return SingleInstanceChannel::send(folder, message); });
    EXPECT_TRUE(received.wait(10000));
    EXPECT_TRUE(sent.get());
    return received.isEmpty() ? InstanceMessage{} : received.takeFirst().at(0).value<InstanceMessage>();
  }

  // Writes raw bytes the way a misbehaving peer would and waits until the primary hangs up.
  void sendRaw(const QByteArray& bytes) {
    auto done = std::async(std::launch::async, [&] {
      QLocalSocket socket;
      socket.connectToServer(QString::fromStdString((folder / "instance.socket").string()));
      if (!socket.waitForConnected(5000))
        return false;
      socket.write(bytes);
      socket.waitForBytesWritten(5000);
      return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(10000);
    });
    while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_TRUE(done.get());
  }

  QTemporaryDir root;
  std::filesystem::path folder;
};

TEST_F(SingleInstanceChannelTest, SecondInstanceForwardsEachKindOfMessage) {
  SingleInstanceChannel primary(folder);
  ASSERT_TRUE(primary.claimPrimary());
  SingleInstanceChannel second(folder);
  EXPECT_FALSE(second.claimPrimary());

  const InstanceMessage messages[] = {
      {Kind::url, "app.tallyvane.mac://callback?code=A1&state=q;w'e$HOME x"},
      {Kind::reopen, {}},
      {Kind::startNew, {}},
      {Kind::stopTimer, {}},
  };
  for (const auto& message : messages)
    EXPECT_EQ(deliver(primary, message), message);
}

TEST_F(SingleInstanceChannelTest, ASocketLeftByACrashedInstanceIsReplaced) {
  // A socket file nobody listens on, as a killed instance leaves it.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const auto path = (folder / "instance.socket").string();
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);

  SingleInstanceChannel primary(folder);
  ASSERT_TRUE(primary.claimPrimary());
  const InstanceMessage reopen{Kind::reopen, {}};
  EXPECT_EQ(deliver(primary, reopen), reopen);
}

TEST_F(SingleInstanceChannelTest, TheLockPassesOnWhenTheRunningInstanceEnds) {
  auto primary = std::make_unique<SingleInstanceChannel>(folder);
  ASSERT_TRUE(primary->claimPrimary());
  SingleInstanceChannel next(folder);
  EXPECT_FALSE(next.claimPrimary());
  primary.reset();
  EXPECT_TRUE(next.claimPrimary());
}

TEST_F(SingleInstanceChannelTest, DropsOversizeAndMalformedLinesAndKeepsServing) {
  SingleInstanceChannel primary(folder);
  ASSERT_TRUE(primary.claimPrimary());
  QSignalSpy received(&primary, &SingleInstanceChannel::messageReceived);

  const QByteArray oversize = "url app.tallyvane.mac://" + QByteArray(9000, 'a') + "\n";
  const QByteArray bad[] = {
      oversize,
      QByteArray("url app.tallyvane.mac://callback?code=\xff\xfe\n"),  // not UTF-8
      QByteArray("open-everything\n"),
      QByteArray("url \n"),
  };
  for (const auto& bytes : bad)
    sendRaw(bytes);
  QCoreApplication::processEvents();
  EXPECT_EQ(received.count(), 0);

  const InstanceMessage reopen{Kind::reopen, {}};
  EXPECT_EQ(deliver(primary, reopen), reopen);
  EXPECT_EQ(received.count(), 1);
}

TEST_F(SingleInstanceChannelTest, APeerThatNeverEndsItsLineIsCutOff) {
  SingleInstanceChannel primary(folder);
  primary.setConnectionTimeout(std::chrono::milliseconds(100));
  ASSERT_TRUE(primary.claimPrimary());
  sendRaw("reopen");  // no line feed: returns once the primary hangs up
}

TEST_F(SingleInstanceChannelTest, SendingWithoutARunningInstanceFailsInBoundedTime) {
  EXPECT_FALSE(SingleInstanceChannel::send(folder, {Kind::reopen, {}}, std::chrono::milliseconds(200)));
}

TEST(SingleInstanceChannelFolderTest, UsesAPrivateFolderInTheRuntimeFolderAndRefusesAnOpenOne) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  const auto base = std::filesystem::path(runtime.path().toStdString());
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());

  const auto folder = SingleInstanceChannel::runtimeFolder("app.test.instance");
  EXPECT_EQ(folder, base / "app.test.instance");
  struct stat info {};
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  EXPECT_THROW(SingleInstanceChannel::runtimeFolder("app.test.instance"), InstanceChannelError);
  ASSERT_EQ(symlink(folder.c_str(), (base / "linked").c_str()), 0);
  EXPECT_THROW(SingleInstanceChannel::runtimeFolder("linked"), InstanceChannelError);

  if (saved.isNull()) {
    qunsetenv("XDG_RUNTIME_DIR");
  } else {
    qputenv("XDG_RUNTIME_DIR", saved);
  }
}

// Sets an environment variable (or unsets it, for a null value) until the end of the scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const QByteArray& value) : name_(name), saved_(qgetenv(name)) {
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }
  ~ScopedVariable() {
    if (saved_.isNull()) {
      qunsetenv(name_);
    } else {
      qputenv(name_, saved_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  QByteArray saved_;
};

TEST(SingleInstanceChannelFolderTest, WithoutARuntimeFolderUsesAPrivateFolderUnderTheHomeFolder) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const auto base = std::filesystem::path(home.path().toStdString());
  struct Row {
    QByteArray runtime;
    QByteArray cache;
    std::filesystem::path expected;
  };
  const Row rows[] = {
      {QByteArray(), QByteArray(), base / ".cache" / "app.test.instance"},
      {"relative/runtime", QByteArray(), base / ".cache" / "app.test.instance"},
      {QByteArray(), (home.path() + "/cache").toUtf8(), base / "cache" / "app.test.instance"},
  };
  const ScopedVariable homeVariable("HOME", home.path().toUtf8());
  for (const Row& row : rows) {
    const ScopedVariable runtime("XDG_RUNTIME_DIR", row.runtime);
    const ScopedVariable cache("XDG_CACHE_HOME", row.cache);
    const auto folder = SingleInstanceChannel::runtimeFolder("app.test.instance");
    EXPECT_EQ(folder, row.expected);
    struct stat info {};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0) << folder;
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
  }
}

TEST(InstanceMessageTest, LinesRoundTripAndUnsafeUrlsDoNotTravel) {
  const InstanceMessage ok{Kind::url, "app.tallyvane.mac://callback?code=A"};
  EXPECT_EQ(ok.line(), std::optional<std::string>("url app.tallyvane.mac://callback?code=A\n"));
  EXPECT_EQ(InstanceMessage::parse("url app.tallyvane.mac://callback?code=A"), ok);
  for (const std::string& url :
       std::vector<std::string>{"", "a\nreopen", "a\rb", std::string(InstanceMessage::maxLineBytes, 'a')}) {
    EXPECT_FALSE((InstanceMessage{Kind::url, url}.line().has_value()));
  }
  for (const std::string line : {"", "reopen ", "REOPEN", "url", "stop-timer\r"}) {
    EXPECT_FALSE(InstanceMessage::parse(line).has_value()) << line;
  }
}

}  // namespace
}  // namespace tallyvane
