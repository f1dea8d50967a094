#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/shell/InstanceMessage.h"

namespace tallyvane {

// What the command line asks for. `--server URL` chooses the service origin and is kept for a
// relaunch or a start at login; `--start-new` and `--stop-timer` come from the launcher's
// actions; a URL argument is the browser's sign-in callback. Without a request the start is a
// plain reopen.
struct LaunchArguments {
  InstanceMessage request;              // what to hand the running instance, or do at a cold start
  std::vector<std::string> persistent;  // the arguments that keep their meaning across starts
  std::optional<std::string> error;     // an unusable command line, in one sentence

  static LaunchArguments parse(const std::vector<std::string>& arguments);  // without the program
};

}  // namespace tallyvane
