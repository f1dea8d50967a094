#include "app/settings/SettingsAccount.h"

#include <QStringList>

#include "app/style/Monogram.h"

namespace tallyvane::SettingsAccount {
namespace {

QStringList words(const QString& text) {
  QStringList found;
  QString word;
  // Every white space character of Unicode lies in the Basic Multilingual Plane.
  for (const QChar c : text) {
    if (c.isSpace()) {
      if (!word.isEmpty()) {
        found.append(word);
      }
      word.clear();
    } else {
      word.append(c);
    }
  }
  if (!word.isEmpty()) {
    found.append(word);
  }
  return found;
}

}  // namespace

Row row(bool connected, const std::optional<TallyvaneAccount>& account, bool accountUnavailable) {
  if (!connected) {
    return Row::signedOut;
  }
  if (account) {
    return Row::accountKnown;
  }
  return accountUnavailable ? Row::loadFailed : Row::loading;
}

QString title(const TallyvaneAccount& account) {
  if (!account.name.empty()) {
    return QString::fromStdString(account.name);
  }
  if (!account.email.empty()) {
    return QString::fromStdString(account.email);
  }
  return QStringLiteral("Signed in");
}

std::optional<QString> secondLine(const TallyvaneAccount& account) {
  if (account.name.empty() || account.email.empty()) {
    return std::nullopt;
  }
  return QString::fromStdString(account.email);
}

QString monogram(const TallyvaneAccount& account) {
  const QStringList nameWords = words(QString::fromStdString(account.name));
  QString letters;
  if (!nameWords.isEmpty()) {
    for (qsizetype i = 0; i < nameWords.size() && i < 2; ++i) {
      letters += Monogram::initial(nameWords[i]);
    }
  } else {
    letters = Monogram::initial(QString::fromStdString(account.email));
  }
  return letters;
}

}  // namespace tallyvane::SettingsAccount
