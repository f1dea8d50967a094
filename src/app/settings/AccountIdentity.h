#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace tallyvane {

// The signed-in account in the settings sheet: the monogram beside the account's title and, when
// there is one, its email. Both texts can be selected. Assistive technology reads the whole as one
// element made of both texts; the monogram only repeats the name, so it is left out.
class AccountIdentity final : public QWidget {
 public:
  explicit AccountIdentity(QWidget* parent = nullptr);

  void setAccount(const QString& monogram, const QString& title, const std::optional<QString>& email);
  // The monogram's circle and initials.
  void setColors(const QColor& circle, const QColor& initials);

  // What assistive technology reads: the title, then the email.
  QString spokenText() const;

 private:
  QLabel* monogram_;
  QLabel* title_;
  QLabel* email_;
};

}  // namespace tallyvane
