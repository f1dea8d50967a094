#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QString>

#include "app/style/AppearancePreference.h"

namespace tallyvane {

// The desktop's wishes as the XDG desktop portal's Settings interface gives them on the session
// bus: "color-scheme" of "org.freedesktop.appearance" (0 no wish, 1 dark, 2 light) and
// "enable-animations" of "org.gnome.desktop.interface". Without a portal (or a key), there is no
// scheme wish and motion stays on. Both are read once, asynchronously, and followed through the
// portal's SettingChanged signal.
class PortalAppearancePreference final : public AppearancePreference {
  Q_OBJECT

 public:
  explicit PortalAppearancePreference(QDBusConnection bus = QDBusConnection::sessionBus(),
                                      QObject* parent = nullptr);

  std::optional<ActivityAppearance::ColorScheme> colorScheme() const override { return scheme_; }
  bool reduceMotion() const override { return reduceMotion_; }

 private Q_SLOTS:
  void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

 private:
  void read(const QString& group, const QString& key);
  void apply(const QString& group, const QString& key, const QVariant& value);

  QDBusConnection bus_;
  std::optional<ActivityAppearance::ColorScheme> scheme_;
  bool reduceMotion_ = false;
};

}  // namespace tallyvane
