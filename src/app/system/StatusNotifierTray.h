#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QObject>
#include <QString>

#include "app/system/MenuSpec.h"

namespace tallyvane {

// What a tray item shows: the picture at one and two pixels per point, the text a panel may draw
// as a label (none while the strip has no text), a text of the label's widest expected form so
// the panel can keep its width, and the spoken description, used as the tooltip.
struct TrayPicture {
  QImage icon;
  QImage icon2x;
  std::optional<QString> label;
  QString labelGuide;
  QString toolTip;
  bool isTemplate = true;

  bool operator==(const TrayPicture&) const = default;
};

// The desktop's tray, reached through the StatusNotifierItem protocol: our item, its menu and
// whether a host (a panel) shows items at all. Main thread only.
class StatusNotifierTray : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~StatusNotifierTray() override = default;

  virtual void setPicture(const TrayPicture& picture) = 0;
  // The menu as it is now; the host learns of every change.
  virtual void setMenu(const MenuSpec& menu) = 0;
  // Asked for a fresh menu each time a host is about to show it.
  virtual void setMenuSource(std::function<MenuSpec()> source) = 0;
  // Whether the desktop's watcher reports a host that shows items.
  virtual bool hostRegistered() const = 0;
  // Whether the item has heard from the bus whether a host is registered: until then no host is
  // reported, though one may well be there.
  virtual bool hostKnown() const { return true; }

 Q_SIGNALS:
  // Also sent once when the host state first becomes known, whatever it is.
  void hostRegisteredChanged(bool registered);
  // A host that does not open the menu itself asked us to act on a click.
  void activateRequested();
};

// The launcher's quicklist: a menu a desktop launcher (dock, taskbar entry) shows for the
// application, built anew each time it is about to be shown. Main thread only.
class LauncherQuicklist {
 public:
  virtual ~LauncherQuicklist() = default;
  // None hides the quicklist's items. `opening` runs first whenever a launcher is about to show the
  // menu (not when the menu is built again for a change).
  virtual void setMenuSource(std::function<std::optional<MenuSpec>()> source,
                             std::function<void()> opening = {}) = 0;
  // Builds the menu now and tells launchers about it.
  virtual void refresh() = 0;
};

}  // namespace tallyvane
