#pragma once

#include <QSettings>
#include <memory>

#include "app/runtime/ThreadChecker.h"
#include "app/system/Preferences.h"

namespace tallyvane {

// Preferences kept by QSettings in an INI file. Keys are escaped before QSettings sees them
// ("/" and "\" would make groups and "//" would fold into one), so any key, an origin such as
// "workspaceID.https://host/" included, comes back exactly as written. Every change is written to
// disk at once.
class SettingsPreferences final : public Preferences {
  Q_OBJECT

 public:
  // The file QSettings picks for the application's organisation and name (under
  // $XDG_CONFIG_HOME).
  explicit SettingsPreferences(QObject* parent = nullptr);
  // A given file (tests, other profiles).
  explicit SettingsPreferences(const QString& fileName, QObject* parent = nullptr);
  ~SettingsPreferences() override;

  std::optional<bool> boolValue(std::string_view key) const override;
  std::optional<std::string> stringValue(std::string_view key) const override;
  std::optional<std::string> dataValue(std::string_view key) const override;
  void setBool(std::string_view key, bool value) override;
  void setString(std::string_view key, std::string_view value) override;
  void setData(std::string_view key, std::string_view bytes) override;
  void remove(std::string_view key) override;

  // The key as QSettings stores it: "%" "/" and "\" written as %25, %2F and %5C.
  static QString escapedKey(std::string_view key);

 private:
  // Where every member is called: the thread that calls first (the main thread).
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  void store(std::string_view key, const QVariant& value);

  std::unique_ptr<QSettings> settings_;
};

}  // namespace tallyvane
