// Stands in for the application in the desktop tests: the first start keeps running and prints
// what reaches it ("sign-in <url>", "reopen", "start-new", "stop-timer"), a later start hands its
// request over and exits. Ends on SIGTERM through the quit path. Test codes only: the real
// application never prints a callback.
#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/shell/LaunchArguments.h"
#include "app/shell/QuitCoordinator.h"
#include "app/shell/SignInAnswerQueue.h"
#include "app/shell/SingleInstanceChannel.h"
#include "platform/dbus/TerminationSignals.h"

namespace {

constexpr const char* applicationId = "app.tallyvane.standin";

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

class PrintingSink : public tallyvane::SignInSink {
 public:
  void completeSignIn(const std::string& url, std::function<void()> done) override {
    say("sign-in " + url);
    done();
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace tallyvane;
  QCoreApplication application(argc, argv);
  const auto launch = LaunchArguments::parse(std::vector<std::string>(argv + 1, argv + argc));
  if (launch.error)
    return 2;

  const auto folder = SingleInstanceChannel::runtimeFolder(applicationId);
  SingleInstanceChannel channel(folder);
  if (!channel.claimPrimary())
    return SingleInstanceChannel::send(folder, launch.request) ? 0 : 3;

  SignInAnswerQueue answers("app.tallyvane.mac");
  PrintingSink sink;
  auto handle = [&](const InstanceMessage& message) {
    switch (message.kind) {
      case InstanceMessage::Kind::url:
        answers.receive(message.url);
        break;
      case InstanceMessage::Kind::reopen:
        say("reopen");
        break;
      case InstanceMessage::Kind::startNew:
        say("start-new");
        break;
      case InstanceMessage::Kind::stopTimer:
        say("stop-timer");
        break;
    }
  };
  QObject::connect(&channel, &SingleInstanceChannel::messageReceived, handle);
  if (launch.request.kind == InstanceMessage::Kind::url)
    handle(launch.request);  // a cold start with a URL

  QuitCoordinator quit;
  TerminationSignals signals;
  QObject::connect(&signals, &TerminationSignals::terminationRequested, [&] { quit.requestQuit(); });
  answers.attach(&sink);
  say("ready");
  return QCoreApplication::exec();
}
