#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tallyvane::ChildProcess {

// How a child process ended.
struct Result {
  // The exit status; -1 when a signal ended it (a stop, or output over the limit, included).
  int exitStatus = -1;
  // What it wrote to its standard output, at most the limit.
  std::string output;
  // It wrote more than the limit and was ended for it.
  bool outputTooLong = false;

  bool operator==(const Result&) const = default;
};

// Runs `program` (an absolute path, never looked up on PATH) with `arguments` as its argument
// vector: no shell reads them, so no text of theirs can become another command. Its standard input
// and error are /dev/null; at most `outputLimit` bytes of its standard output are kept, and a child
// that writes more is ended. Signals start at their defaults and unblocked. None when the program
// could not be started. A stop ends the child and throws Cancelled. Blocking; any thread.
std::optional<Result> run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                          std::size_t outputLimit, std::stop_token stop = {});

}  // namespace tallyvane::ChildProcess
