#include "foundation/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "foundation/Cancelled.h"

extern char** environ;

namespace tallyvane::ChildProcess {
namespace {

// How often a wait looks at the stop token.
constexpr int pollMilliseconds = 50;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

// Waits for `pid` to end; a stop kills it first. Returns the exit status, -1 for a signal.
int reap(pid_t pid, std::stop_token stop, bool kill) {
  if (kill)
    ::kill(pid, SIGKILL);
  int status = 0;
  while (true) {
    const pid_t ended = ::waitpid(pid, &status, kill ? 0 : WNOHANG);
    if (ended == pid)
      break;
    if (ended < 0 && errno != EINTR)
      return -1;
    if (ended == 0) {
      if (stop.stop_requested()) {
        kill = true;
        ::kill(pid, SIGKILL);
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<Result> run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                          std::size_t outputLimit, std::stop_token stop) {
  if (!program.is_absolute())
    return std::nullopt;
  if (stop.stop_requested())
    throw Cancelled();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    return std::nullopt;
  Descriptor reading(ends[0]);
  Descriptor writing(ends[1]);

  SpawnSetup setup;
  ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&setup.actions, writing.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  ::posix_spawnattr_setsigmask(&setup.attributes, &none);
  ::posix_spawnattr_setsigdefault(&setup.attributes, &all);
  ::posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.push_back(program.string());
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  if (::posix_spawn(&pid, words.front().c_str(), &setup.actions, &setup.attributes, argv.data(), environ) !=
      0)
    return std::nullopt;
  writing.reset();

  Result result;
  char buffer[4096];
  while (true) {
    if (stop.stop_requested()) {
      reap(pid, stop, true);
      throw Cancelled();
    }
    pollfd watched{reading.get(), POLLIN, 0};
    const int ready = ::poll(&watched, 1, pollMilliseconds);
    if (ready < 0 && errno != EINTR) {
      reap(pid, stop, true);
      return result;
    }
    if (ready <= 0)
      continue;
    const ssize_t count = ::read(reading.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR || errno == EAGAIN)
        continue;
      break;
    }
    if (count == 0)
      break;
    if (static_cast<std::size_t>(count) > outputLimit - result.output.size()) {
      result.outputTooLong = true;
      reap(pid, stop, true);
      return result;
    }
    result.output.append(buffer, static_cast<std::size_t>(count));
  }
  result.exitStatus = reap(pid, stop, false);
  if (stop.stop_requested() && result.exitStatus < 0)
    throw Cancelled();
  return result;
}

}  // namespace tallyvane::ChildProcess
