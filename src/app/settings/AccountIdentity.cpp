#include "app/settings/AccountIdentity.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tallyvane {
namespace {

// One static text with no children: the labels inside are not read a second time.
class Element final : public QAccessibleWidget {
 public:
  explicit Element(AccountIdentity* identity) : QAccessibleWidget(identity, QAccessible::StaticText) {}

  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? static_cast<const AccountIdentity*>(widget())->spokenText()
                                     : QString();
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* elementFor(const QString&, QObject* object) {
  if (auto* identity = dynamic_cast<AccountIdentity*>(object)) {
    return new Element(identity);
  }
  return nullptr;
}

// The initials on a filled circle.
class Monogram final : public QLabel {
 public:
  using QLabel::QLabel;
  QColor circle;

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(circle);
      painter.drawEllipse(rect());
    }
    QLabel::paintEvent(event);
  }
};

QLabel* selectable(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  return label;
}

}  // namespace

AccountIdentity::AccountIdentity(QWidget* parent) : QWidget(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(elementFor);
    return true;
  }();
  (void)installed;

  QFont semibold = font();
  semibold.setPixelSize(13);
  semibold.setWeight(QFont::DemiBold);
  monogram_ = new Monogram(this);
  monogram_->setTextFormat(Qt::PlainText);
  monogram_->setFixedSize(34, 34);
  monogram_->setAlignment(Qt::AlignCenter);
  monogram_->setFont(semibold);
  auto* names = new QWidget(this);
  auto* stack = new QVBoxLayout(names);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(2);
  title_ = selectable(names);
  title_->setFont(semibold);
  email_ = selectable(names);
  email_->setProperty("settingsMuted", true);
  stack->addWidget(title_);
  stack->addWidget(email_);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(12);
  line->addWidget(monogram_);
  line->addWidget(names, 1);

  // The widget may have been announced while it was still a plain widget: ask the factory again.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this);
      made && !dynamic_cast<Element*>(made)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

void AccountIdentity::setAccount(const QString& monogram, const QString& title,
                                 const std::optional<QString>& email) {
  monogram_->setText(monogram);
  title_->setText(title);
  email_->setText(email.value_or(QString()));
  email_->setVisible(email.has_value());
  QAccessibleEvent changed(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

void AccountIdentity::setColors(const QColor& circle, const QColor& initials) {
  static_cast<Monogram*>(monogram_)->circle = circle;
  QPalette palette = monogram_->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::WindowText, initials);
  }
  monogram_->setPalette(palette);
  monogram_->update();
}

QString AccountIdentity::spokenText() const {
  return !email_->isHidden() ? title_->text() + QStringLiteral(", ") + email_->text() : title_->text();
}

}  // namespace tallyvane
