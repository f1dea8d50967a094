#include "platform/dbus/LauncherEntry.h"

#include <QDBusMessage>
#include <QVariantMap>
#include <utility>

namespace tallyvane {

LauncherEntry::LauncherEntry(QDBusConnection bus, QString desktopId, QObject* parent)
    : QObject(parent),
      bus_(bus),
      appUri_(QStringLiteral("application://") + desktopId + QStringLiteral(".desktop")),
      menu_(bus, menuPath) {
  menu_.setMenuSource([this] {
    if (opening_) {
      opening_();
    }
    return snapshot();
  });
}

LauncherEntry::~LauncherEntry() = default;

void LauncherEntry::setMenuSource(std::function<std::optional<MenuSpec>()> source,
                                  std::function<void()> opening) {
  mainThread_.check();
  source_ = std::move(source);
  opening_ = std::move(opening);
}

MenuSpec LauncherEntry::snapshot() {
  std::optional<MenuSpec> made = source_ ? source_() : std::nullopt;
  const bool had = hasMenu_;
  hasMenu_ = made.has_value();
  if (had != hasMenu_) {
    QMetaObject::invokeMethod(this, &LauncherEntry::announce, Qt::QueuedConnection);
  }
  return made.value_or(MenuSpec{});
}

void LauncherEntry::refresh() {
  mainThread_.check();
  const bool had = hasMenu_;
  std::optional<MenuSpec> made = source_ ? source_() : std::nullopt;
  hasMenu_ = made.has_value();
  MenuSpec menu = std::move(made).value_or(MenuSpec{});
  const bool changed = !announced_ || had != hasMenu_ || !(menu == menu_.menu());
  menu_.setMenu(menu);
  // Launchers hear of the quicklist again whenever it changes, so one started after us learns of
  // it within a minute while a timer runs; an unchanged menu sends nothing.
  if (changed) {
    announced_ = true;
    announce();
  }
}

void LauncherEntry::announce() {
  QDBusMessage signal = QDBusMessage::createSignal(
      entryPath, QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
  QVariantMap props;
  props.insert(QStringLiteral("quicklist"), hasMenu_ ? menuPath : QString());
  signal << appUri_ << props;
  bus_.send(signal);
}

}  // namespace tallyvane
