#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace tallyvane {

// The user's preferences ("user defaults"): booleans, strings and data values under string keys
// such as "keepScreenshots" or "workspaceID.https://tallyvane.example". Each value keeps its
// kind: a data value read where a string was stored is no data value (none), and so on. Reading a
// missing key gives none; callers supply their defaults. Main thread only.
//
//   const bool keep = preferences.boolValue("keepScreenshots").value_or(false);
//   preferences.setData(PreferenceKeys::menuBarLayout, layoutJson);
//   connect(&preferences, &Preferences::changed, this, [](const QString& key) { ... });
class Preferences : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual std::optional<bool> boolValue(std::string_view key) const = 0;
  virtual std::optional<std::string> stringValue(std::string_view key) const = 0;
  // Bytes stored with setData.
  virtual std::optional<std::string> dataValue(std::string_view key) const = 0;

  // Each setter and remove() emits changed(key) afterwards, also when the value is unchanged.
  virtual void setBool(std::string_view key, bool value) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;
  virtual void setData(std::string_view key, std::string_view bytes) = 0;
  virtual void remove(std::string_view key) = 0;

 Q_SIGNALS:
  void changed(const QString& key);
};

}  // namespace tallyvane
