#include "app/shell/UnixSignalQuit.h"

#include <fcntl.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <utility>

namespace tallyvane {

namespace {

constexpr std::array<int, 3> quitSignals{SIGTERM, SIGINT, SIGHUP};
int wakeFds[2] = {-1, -1};

extern "C" void onQuitSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto written = write(wakeFds[1], &byte, 1);
  errno = saved;
}

}  // namespace

UnixSignalQuit::UnixSignalQuit(std::function<void()> quit, QObject* parent)
    : QObject(parent), quit_(std::move(quit)) {
  if (pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  notifier_ = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char buffer[16];
    while (read(wakeFds[0], buffer, sizeof buffer) > 0) {
    }
    if (quit_)
      quit_();
  });
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : quitSignals)
    sigaction(signal, &action, nullptr);
}

UnixSignalQuit::~UnixSignalQuit() {
  for (int signal : quitSignals)
    std::signal(signal, SIG_DFL);
  delete notifier_;
  notifier_ = nullptr;
  for (int& fd : wakeFds) {
    if (fd >= 0)
      close(fd);
    fd = -1;
  }
}

}  // namespace tallyvane
