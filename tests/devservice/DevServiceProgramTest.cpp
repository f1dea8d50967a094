#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace tallyvane {
namespace {

// The program as a child process with its standard output on a pipe.
class Program {
 public:
  explicit Program(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), TALLYVANE_DEVSERVICE_PROGRAM);
    int fds[2];
    if (::pipe(fds) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
      ::close(fds[0]);
      throw std::runtime_error("spawn failed");
    }
    output_ = ::fdopen(fds[0], "r");
  }
  ~Program() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    if (output_) {
      std::fclose(output_);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The first line of standard output; empty when it ended first.
  std::string firstLine() {
    char line[512] = {};
    return std::fgets(line, sizeof line, output_) ? std::string(line) : std::string();
  }
  void terminate() { ::kill(pid_, SIGTERM); }
  // The exit status, or -1 when ended by a signal.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* output_ = nullptr;
};

TEST(DevServiceProgramTest, AnnouncesItsLoopbackOriginAndEndsOnTerminate) {
  Program program({});
  const std::string line = program.firstLine();
  EXPECT_EQ(line.rfind("listening on http://127.0.0.1:", 0), 0u) << line;
  program.terminate();
  EXPECT_EQ(program.wait(), 0);
}

TEST(DevServiceProgramTest, RefusesANonLoopbackAddressAndBadOptions) {
  const std::vector<std::vector<std::string>> refused = {{"--address", "0.0.0.0"},
                                                         {"--address", "10.0.0.1"},
                                                         {"--port", "70000"},
                                                         {"--fail-rate", "2"},
                                                         {"--bogus"}};
  for (const auto& arguments : refused) {
    Program program(arguments);
    EXPECT_EQ(program.firstLine(), "") << arguments[0];
    EXPECT_EQ(program.wait(), 2) << arguments[0];
  }
}

}  // namespace
}  // namespace tallyvane
