#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

#include "app/system/SecureInputProbe.h"

class QDBusServiceWatcher;

namespace tallyvane {

// Secure input on Linux: on while the accessibility bus reports that the focused object is a
// password field, and from each move of the focus until the new focus's role is known; off
// otherwise (also when no accessibility bus runs). It listens to the bus's
// focus events, which toolkits send once a listener registers for them; it never grabs the
// keyboard and never changes the user's accessibility setting, so applications that do not
// expose themselves to accessibility go undetected.
//
// Lives on a thread with a Qt event loop (the main thread); `secureInputIsOn` may be called from
// any thread.
class AtSpiSecureInputProbe : public QObject, public SecureInputProbe {
  Q_OBJECT

 public:
  // The accessibility role of a password field.
  static constexpr std::uint32_t passwordTextRole = 40;

  explicit AtSpiSecureInputProbe(QObject* parent = nullptr);
  ~AtSpiSecureInputProbe() override;

  bool secureInputIsOn() override { return passwordFocused_.load(); }

  // Whether the probe is connected to the accessibility bus and registered for focus events.
  bool isListening() const { return listening_.load(); }

 private Q_SLOTS:
  void onStateChanged(const QDBusMessage& message);

 private:
  void connectToBus(const QString& address);
  void setFocus(const QString& service, const QString& path);

  std::unique_ptr<QDBusConnection> bus_;
  QString connectionName_;
  QDBusServiceWatcher* focusedServiceWatcher_ = nullptr;
  QString focusedService_;
  QString focusedPath_;
  std::uint64_t focusSequence_ = 0;
  std::atomic<bool> passwordFocused_{false};
  std::atomic<bool> listening_{false};
};

}  // namespace tallyvane
