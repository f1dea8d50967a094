#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "app/autotrack/WorkspaceSwitchNotice.h"
#include "app/runtime/Executor.h"
#include "app/runtime/Task.h"
#include "app/runtime/TaskScope.h"
#include "app/runtime/ThreadChecker.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// Takes a successful workspace-switch notice away after it has been shown for 8 seconds; a failed
// one stays until the user dismisses it. Each notice gets its own full wait: a new notice (or none)
// stops the running wait, and the stopped run then clears only a notice that is still the one it
// waited for, so an older notice's run never removes a newer one. Main thread only.
class SwitchNoticeExpiry {
 public:
  static constexpr std::chrono::seconds shownFor{8};

  using Read = std::function<std::optional<WorkspaceSwitchNotice>()>;
  using Clear = std::function<void()>;

  // Starts at once for the notice `read` gives now.
  SwitchNoticeExpiry(rt::Executor& executor, Read read, Clear clear);

  // Call whenever the shown notice may have changed; only a change of its id restarts the wait.
  void noticeChanged();

 private:
  rt::Task<> run();
  void restart();

  // The executor's thread (the main thread), where every member is called.
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  Read read_;
  Clear clear_;
  std::optional<Uuid> shownId_;
  rt::TaskHandle running_;
  rt::TaskScope tasks_;
};

}  // namespace tallyvane
