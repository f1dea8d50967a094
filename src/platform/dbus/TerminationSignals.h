#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace tallyvane {

// SIGTERM, SIGINT and SIGHUP as a Qt signal on the main thread, through a self-pipe: the handler
// only writes the signal's number, so a quit request from the session manager, a terminal or
// `kill` ends the program through its own orderly quit. One instance at a time installs the
// handlers; the previous dispositions come back when it is destroyed.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // False when the pipe or the handlers could not be set up (or another instance holds them).
  bool isInstalled() const { return notifier_ != nullptr; }

 Q_SIGNALS:
  void terminationRequested(int signalNumber);

 private:
  void drain();

  int readEnd_ = -1;
  int writeEnd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tallyvane
