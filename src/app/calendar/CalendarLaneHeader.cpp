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

// A style sheet set again, even the same one, makes the label polish itself and lay its text out
// anew, and the calendar sets its headers' contents at every change of its state.
void setColour(QLabel& label, const QColor& colour) {
  const QString sheet = QStringLiteral("color: %1;").arg(colour.name());
  if (label.styleSheet() != sheet) {
    label.setStyleSheet(sheet);
  }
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
  setColour(*title_, appearance.ink);
  detail_->setText(detail ? QString::fromStdString(*detail) : QString());
  detail_->setVisible(detail.has_value());
  setColour(*detail_, appearance.muted);
  PlainText::setToolTip(*this, help.value_or(std::string()));
}

}  // namespace tallyvane
