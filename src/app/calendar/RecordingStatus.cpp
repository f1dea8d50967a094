#include "app/calendar/RecordingStatus.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app/calendar/CalendarFont.h"
#include "app/style/PlainText.h"

namespace tallyvane {
namespace {
constexpr int dotSize = 7;
}

RecordingStatus::RecordingStatus(QWidget* parent) : QWidget(parent), text_(PlainText::label("", this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(dotSize + 6, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(text_);
  text_->setFont(calendarFont(font(), 12, QFont::Medium));
  text_->setWordWrap(false);
  // The text is read as part of this element, not as a label of its own.
  text_->setAccessibleName(QString());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(QString());
}

void RecordingStatus::setStatus(const std::string& status, const ActivityAppearance& appearance) {
  PlainText::setText(*text_, status);
  dot_ = isRecording(status) ? ActivityAppearance::accent() : appearance.muted;
  QPalette colours = text_->palette();
  colours.setColor(QPalette::WindowText, appearance.muted);
  text_->setPalette(colours);
  setAccessibleName(PlainText::qt(status));
  updateGeometry();
  update();
}

void RecordingStatus::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dot_);
  painter.drawEllipse(QRectF(0, (height() - dotSize) / 2.0, dotSize, dotSize));
}

}  // namespace tallyvane
