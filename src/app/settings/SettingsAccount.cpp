#include "app/settings/SettingsAccount.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace tallyvane::SettingsAccount {
namespace {

// The first grapheme cluster, so a letter with its combining marks or a flag stays whole.
QString firstCharacter(const QString& text) {
  if (text.isEmpty()) {
    return {};
  }
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  const qsizetype end = finder.toNextBoundary();
  return text.left(end > 0 ? end : text.size());
}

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
      letters += firstCharacter(nameWords[i]);
    }
  } else {
    letters = firstCharacter(QString::fromStdString(account.email));
  }
  return letters.toUpper();
}

}  // namespace tallyvane::SettingsAccount
