#pragma once

#include <QObject>

#include <string>

#include "app/runtime/Task.h"
#include "app/system/Setting.h"
#include "service/TallyvaneAccount.h"

namespace tallyvane {

// What the settings sheet sees of the Auto Track controller. Everything is read and called on the
// main thread; `changed` fires after any of the values below changes, and the sheet is drawn again
// from the new values.
class SettingsModel : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~SettingsModel() override;

  // Signed in with an open workspace.
  virtual bool connected() const = 0;
  // The signed-in user, once read; `accountUnavailable` when it could not be read.
  virtual std::optional<TallyvaneAccount> account() const = 0;
  virtual bool accountUnavailable() const = 0;
  // The application starts at login; the desktop still has to approve it.
  virtual bool loginEnabled() const = 0;
  virtual bool loginNeedsApproval() const = 0;
  // The application runs from a place from which it cannot be set up.
  virtual bool runningOutsideApplications() const = 0;
  // One of Auto Track's toggles (Settings::autoTrackToggles). Writing a toggle stored with Auto
  // Track's settings changes only the shown value, and saveSettings() stores it; one stored at
  // once (the screen access) is stored and takes effect as it is written.
  virtual bool toggle(const Setting<bool>& setting) const = 0;
  virtual void setToggle(const Setting<bool>& setting, bool on) = 0;
  // The excluded application identities, one a line.
  virtual std::string exclusions() const = 0;
  virtual void setExclusions(const std::string& exclusions) = 0;

  virtual rt::Task<> loadAccount() = 0;
  virtual void setLaunchAtLogin(bool enabled) = 0;
  virtual void saveSettings() = 0;
  // Signs out (named apart from QObject::disconnect).
  virtual void disconnectSession() = 0;

 Q_SIGNALS:
  void changed();
};

}  // namespace tallyvane
