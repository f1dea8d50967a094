#include "app/calendar/CalendarLaneHeader.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/style/PlainText.h"

namespace tallyvane {
namespace {

QLabel* label(QWidget* parent, QFont::Weight weight) {
  auto* made = new QLabel(parent);
  made->setTextFormat(Qt::PlainText);
  QFont font;
  font.setPixelSize(12);
  font.setWeight(weight);
  made->setFont(font);
  return made;
}

}  // namespace

CalendarLaneHeader::CalendarLaneHeader(QWidget* parent)
    : QWidget(parent), title_(label(this, QFont::DemiBold)), detail_(label(this, QFont::Normal)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(title_);
  row->addWidget(detail_);
  row->addStretch(1);
}

void CalendarLaneHeader::setContents(const std::string& title, const std::optional<std::string>& detail,
                                     const std::optional<std::string>& help,
                                     const ActivityAppearance& appearance) {
  title_->setText(QString::fromStdString(title));
  title_->setStyleSheet(QStringLiteral("color: %1;").arg(appearance.ink.name()));
  detail_->setText(detail ? QString::fromStdString(*detail) : QString());
  detail_->setVisible(detail.has_value());
  detail_->setStyleSheet(QStringLiteral("color: %1;").arg(appearance.muted.name()));
  PlainText::setToolTip(*this, help.value_or(std::string()));
}

}  // namespace tallyvane
