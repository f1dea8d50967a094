#pragma once

#include <QObject>
#include <QTimer>

struct xcb_connection_t;

namespace tallyvane {

// Whether the displays are in a power-saving state, from the X server's DPMS extension. X sends
// no event for it, so it is polled, and only while an X11 session with DPMS runs.
class X11DisplaySleepWatch : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPollIntervalMs = 5000;

  explicit X11DisplaySleepWatch(QObject* parent = nullptr);
  ~X11DisplaySleepWatch() override;
  X11DisplaySleepWatch(const X11DisplaySleepWatch&) = delete;
  X11DisplaySleepWatch& operator=(const X11DisplaySleepWatch&) = delete;

  // False without an X11 display or without DPMS.
  bool start();

  // Polls at once (also what the timer does).
  void poll();

 Q_SIGNALS:
  void displaysAsleepChanged(bool asleep);

 private:
  void stop();

  xcb_connection_t* connection_ = nullptr;
  QTimer timer_;
  bool asleep_ = false;
};

}  // namespace tallyvane
