#pragma once

#include <QMetaObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/autotrack/TimerControl.h"

namespace tallyvane {

class TimerController;

// Lets the Auto Track controller drive the application's one timer controller through the small
// surface it needs, without knowing the timer controller's whole class.
class TimerControlAdapter final : public TimerControl {
 public:
  explicit TimerControlAdapter(TimerController& timers);
  ~TimerControlAdapter() override;
  TimerControlAdapter(const TimerControlAdapter&) = delete;
  TimerControlAdapter& operator=(const TimerControlAdapter&) = delete;

  void setWorkspaces(const std::vector<TallyvaneWorkspaceChoice>& workspaces) override;
  void connectSession(const TallyvaneSession& session, const std::string& workspaceID) override;
  void disconnectSession() override;
  std::optional<RunningTimer> timer() const override;
  Date clock() const override;
  std::optional<Date> timerStart() const override;
  rt::Task<> refresh(bool everything, bool afterChange) override;
  void observe(std::function<void()> timerChanged,
               std::function<void(bool otherWorkspace)> availabilityChanged) override;

 private:
  TimerController& timers_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace tallyvane
