#include "platform/dbus/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace tallyvane {
namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// A signal handler can reach nothing but process-wide state: the write end of the pipe.
std::atomic<int> handlerPipe{-1};
std::array<struct sigaction, kSignals.size()> previous{};

extern "C" void onTerminationSignal(int signalNumber) {
  const int savedErrno = errno;
  const int fd = handlerPipe.load();
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  int expected = -1;
  if (!handlerPipe.compare_exchange_strong(expected, fds[1])) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  readEnd_ = fds[0];
  writeEnd_ = fds[1];
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i)
    ::sigaction(kSignals[i], &action, &previous[i]);
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::drain);
}

TerminationSignals::~TerminationSignals() {
  if (writeEnd_ < 0)
    return;
  for (std::size_t i = 0; i < kSignals.size(); ++i)
    ::sigaction(kSignals[i], &previous[i], nullptr);
  handlerPipe.store(-1);
  notifier_.reset();
  ::close(readEnd_);
  ::close(writeEnd_);
}

void TerminationSignals::drain() {
  unsigned char byte = 0;
  while (::read(readEnd_, &byte, 1) == 1)
    Q_EMIT terminationRequested(static_cast<int>(byte));
}

}  // namespace tallyvane
