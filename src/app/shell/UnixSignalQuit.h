#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace tallyvane {

// Turns SIGTERM, SIGINT and SIGHUP into a quit request on the main thread (the handler only
// writes a byte to a pipe), so the session ending or a kill waits for a clean shutdown like any
// other quit. One per process.
class UnixSignalQuit : public QObject {
  Q_OBJECT

 public:
  explicit UnixSignalQuit(std::function<void()> quit, QObject* parent = nullptr);
  ~UnixSignalQuit() override;

 private:
  std::function<void()> quit_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tallyvane
