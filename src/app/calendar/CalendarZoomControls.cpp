#include "app/calendar/CalendarZoomControls.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>

#include "app/calendar/ActivityCalendarView.h"
#include "app/calendar/ButtonGlyph.h"
#include "app/calendar/CalendarFont.h"
#include "app/calendar/CalendarModel.h"
#include "foundation/LinuxWords.h"

namespace tallyvane {
namespace {

// The minus and plus glyphs, drawn in the button's text colour for each state.
QIcon glyph(bool plus, const QPalette& palette) {
  return buttonGlyph(palette, 1.6, [plus](QPainter& painter) {
    painter.drawLine(QPointF(2.5, 7), QPointF(11.5, 7));
    if (plus) {
      painter.drawLine(QPointF(7, 2.5), QPointF(7, 11.5));
    }
  });
}

QToolButton* zoomButton(const char* help, const char* accessible, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIconSize(QSize(14, 14));
  button->setFixedSize(24, 24);
  button->setAutoRaise(true);
  button->setToolTip(QString::fromUtf8(help));
  button->setAccessibleName(QString::fromUtf8(accessible));
  return button;
}

}  // namespace

CalendarZoomControls::CalendarZoomControls(CalendarModel& model, ActivityCalendarView& calendar,
                                           QWidget* parent)
    : QWidget(parent),
      model_(model),
      out_(zoomButton("Zoom out", "Zoom out on calendar", this)),
      percent_(new QLabel(this)),
      in_(zoomButton("Zoom in", "Zoom in on calendar", this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(out_);
  row->addWidget(percent_);
  row->addWidget(in_);
  out_->setIcon(glyph(false, out_->palette()));
  in_->setIcon(glyph(true, in_->palette()));
  percent_->setTextFormat(Qt::PlainText);
  percent_->setAlignment(Qt::AlignCenter);
  percent_->setFixedWidth(40);
  percent_->setFont(calendarFont(font(), 11, QFont::Medium));
  percent_->setForegroundRole(QPalette::PlaceholderText);
  percent_->setToolTip(QString::fromUtf8(
      LinuxWords::sentence("Hold Command or Option and scroll over the calendar to zoom").data()));

  connect(out_, &QToolButton::clicked, &calendar, [&calendar] { calendar.zoom(-step); });
  connect(in_, &QToolButton::clicked, &calendar, [&calendar] { calendar.zoom(step); });
  // Qt's standard zoom-in key is Ctrl++; the calendar's is Ctrl+= (the same key without Shift).
  auto* outKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), &calendar);
  auto* inKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), &calendar);
  connect(outKey, &QShortcut::activated, out_, &QToolButton::click);
  connect(inKey, &QShortcut::activated, in_, &QToolButton::click);
  connect(&model_, &CalendarModel::stateChanged, this, &CalendarZoomControls::refresh);
  refresh();
}

void CalendarZoomControls::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The glyphs are pictures in the palette's text colour: drawn again when the scheme changes,
  // from this group's palette, since the buttons take the new one only after this event.
  if (event->type() == QEvent::PaletteChange) {
    out_->setIcon(glyph(false, palette()));
    in_->setIcon(glyph(true, palette()));
  }
}

void CalendarZoomControls::refresh() {
  const CalendarState& state = model_.state();
  const int percent = state.zoomPercent();
  percent_->setText(QStringLiteral("%1%").arg(percent));
  percent_->setAccessibleName(QStringLiteral("Calendar zoom %1 percent").arg(percent));
  out_->setEnabled(state.canZoomOut());
  in_->setEnabled(state.canZoomIn());
}

}  // namespace tallyvane
