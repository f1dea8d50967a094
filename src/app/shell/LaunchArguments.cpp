#include "app/shell/LaunchArguments.h"

#include <utility>

namespace tallyvane {

LaunchArguments LaunchArguments::parse(const std::vector<std::string>& arguments) {
  LaunchArguments result;
  bool requested = false;
  auto request = [&](InstanceMessage message) {
    if (!requested)
      result.request = std::move(message);  // the first request wins
    requested = true;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const auto& argument = arguments[i];
    if (argument == "--server") {
      if (i + 1 >= arguments.size()) {
        result.error = "The option --server needs the address of a Tallyvane server.";
        return result;
      }
      result.persistent.push_back(argument);
      result.persistent.push_back(arguments[++i]);
    } else if (argument == "--start-new") {
      request({InstanceMessage::Kind::startNew, {}});
    } else if (argument == "--stop-timer") {
      request({InstanceMessage::Kind::stopTimer, {}});
    } else if (!argument.empty() && argument.front() != '-') {
      request({InstanceMessage::Kind::url, argument});
    }
    // Other options are left to the toolkit (such as -platform) and are not kept.
  }
  return result;
}

}  // namespace tallyvane
