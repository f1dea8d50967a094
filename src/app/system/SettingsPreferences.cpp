#include "app/system/SettingsPreferences.h"

#include <QByteArray>
#include <QVariant>

namespace tallyvane {

namespace {

QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

SettingsPreferences::SettingsPreferences(QObject* parent)
    : Preferences(parent), settings_(std::make_unique<QSettings>()) {}

SettingsPreferences::SettingsPreferences(const QString& fileName, QObject* parent)
    : Preferences(parent), settings_(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

SettingsPreferences::~SettingsPreferences() = default;

QString SettingsPreferences::escapedKey(std::string_view key) {
  QString escaped;
  escaped.reserve(static_cast<qsizetype>(key.size()));
  for (const QChar character : toQString(key)) {
    if (character == u'%') {
      escaped += QStringLiteral("%25");
    } else if (character == u'/') {
      escaped += QStringLiteral("%2F");
    } else if (character == u'\\') {
      escaped += QStringLiteral("%5C");
    } else {
      escaped += character;
    }
  }
  return escaped;
}

std::optional<bool> SettingsPreferences::boolValue(std::string_view key) const {
  mainThread_.check();
  const QVariant value = settings_->value(escapedKey(key));
  if (value.typeId() == QMetaType::Bool)
    return value.toBool();
  // An INI file keeps no types: a stored boolean comes back as the text "true" or "false".
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString();
    if (text == QLatin1String("true"))
      return true;
    if (text == QLatin1String("false"))
      return false;
  }
  return std::nullopt;
}

std::optional<std::string> SettingsPreferences::stringValue(std::string_view key) const {
  mainThread_.check();
  const QVariant value = settings_->value(escapedKey(key));
  if (value.typeId() != QMetaType::QString)
    return std::nullopt;
  return value.toString().toStdString();
}

std::optional<std::string> SettingsPreferences::dataValue(std::string_view key) const {
  mainThread_.check();
  const QVariant value = settings_->value(escapedKey(key));
  if (value.typeId() != QMetaType::QByteArray)
    return std::nullopt;
  return value.toByteArray().toStdString();
}

void SettingsPreferences::setBool(std::string_view key, bool value) {
  mainThread_.check();
  store(key, QVariant(value));
}

void SettingsPreferences::setString(std::string_view key, std::string_view value) {
  mainThread_.check();
  store(key, QVariant(toQString(value)));
}

void SettingsPreferences::setData(std::string_view key, std::string_view bytes) {
  mainThread_.check();
  store(key, QVariant(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))));
}

void SettingsPreferences::remove(std::string_view key) {
  mainThread_.check();
  settings_->remove(escapedKey(key));
  settings_->sync();
  Q_EMIT changed(toQString(key));
}

void SettingsPreferences::store(std::string_view key, const QVariant& value) {
  settings_->setValue(escapedKey(key), value);
  settings_->sync();
  Q_EMIT changed(toQString(key));
}

}  // namespace tallyvane
