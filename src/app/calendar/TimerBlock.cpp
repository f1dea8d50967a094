#include "app/calendar/TimerBlock.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

#include "app/calendar/CalendarFont.h"
#include "app/calendar/CalendarLaneAccessibility.h"
#include "app/calendar/CalendarLaneText.h"
#include "app/style/FocusRing.h"
#include "app/style/PlainText.h"

namespace tallyvane {
namespace {

constexpr qreal cornerRadius = 6;
constexpr qreal barWidth = 3;
constexpr int leadingPadding = 9;
constexpr int trailingPadding = 5;
constexpr int lineSpacing = 2;

QString qtext(const std::string& value) {
  return QString::fromStdString(value);
}

QColor withAlpha(QColor color, float alpha) {
  color.setAlphaF(alpha);
  return color;
}

}  // namespace

TimerBlock::TimerBlock(QWidget& canvas, TileBackdrops& backdrops, QWidget* parent)
    : QAbstractButton(parent),
      backdrops_(backdrops),
      start_(new ResizeHandle(TimerEntryEditBounds::Edge::start, canvas, this)),
      end_(new ResizeHandle(TimerEntryEditBounds::Edge::end, canvas, this)) {
  CalendarLaneAccessibility::install();
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  start_->hide();
  end_->hide();
}

ResizeHandle& TimerBlock::handle(TimerEntryEditBounds::Edge edge) const {
  return edge == TimerEntryEditBounds::Edge::start ? *start_ : *end_;
}

void TimerBlock::setLook(Look look, const ActivityAppearance& appearance) {
  // The lane gives every block its look whenever one of them changes: the others stay as painted.
  if (looked_ && look == look_ && appearance == appearance_) {
    return;
  }
  // A zoom or a drag moves the block: its texts stay unless the entry's names or times changed.
  const bool textsChanged = !looked_ || look.shown.projectName != look_.shown.projectName ||
                            look.shown.clientName != look_.shown.clientName ||
                            look.timeRange != look_.timeRange || look.duration != look_.duration ||
                            look.shown.isRunning() != look_.shown.isRunning();
  looked_ = true;
  look_ = std::move(look);
  appearance_ = appearance;
  const TimerEntry& entry = look_.shown;
  if (textsChanged) {
    PlainText::setToolTip(*this, CalendarLaneText::blockHelp(entry.projectName, entry.clientName,
                                                             look_.timeRange, look_.duration));
    setAccessibleName(qtext(CalendarLaneText::blockAccessibleName(
        entry.projectName, entry.clientName, look_.timeRange, look_.duration, entry.isRunning())));
  }
  const bool gripShown = look_.selected || look_.hovered;
  for (ResizeHandle* handle : {start_, end_}) {
    handle->setGripVisible(gripShown, appearance_.ink);
    handle->setAttribute(Qt::WA_TransparentForMouseEvents, look_.busy);
  }
  start_->setVisible(look_.layout.startHandle);
  end_->setVisible(look_.layout.endHandle);
  placeHandles();
  update();
}

void TimerBlock::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  placeHandles();
}

void TimerBlock::placeHandles() {
  const int handleHeight = std::max(1, static_cast<int>(std::floor(std::min(height() * 0.5, 10.0))));
  start_->setGeometry(0, 0, width(), handleHeight);
  end_->setGeometry(0, height() - handleHeight, width(), handleHeight);
}

void TimerBlock::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  Q_EMIT hoverChanged(true);
}

void TimerBlock::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  Q_EMIT hoverChanged(false);
}

void TimerBlock::keyPressEvent(QKeyEvent* event) {
  if (FocusRing::opens(*event)) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void TimerBlock::paintEvent(QPaintEvent*) {
  const TimerEntry& entry = look_.shown;
  const QColor color = ActivityAppearance::color(entry.color).value_or(ActivityAppearance::accent());
  const bool dark = appearance_.ink.lightnessF() > appearance_.surface.lightnessF();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  TileBackdrops::Look backdrop;
  backdrop.height = height();
  backdrop.scale = static_cast<int>(std::lround(devicePixelRatioF() * 100));
  backdrop.radius = cornerRadius;
  backdrop.surface = appearance_.surface.rgba();
  backdrop.wash = withAlpha(color, dark ? 0.22F : 0.14F).rgba();
  backdrop.barWidth = barWidth;
  backdrop.bar = color.rgba();
  backdrop.setBorder(look_.selected, appearance_.ink.rgba(), withAlpha(color, 0.35F).rgba(), cornerRadius);
  backdrops_.draw(painter, QRectF(rect()), backdrop);
  if (hasFocus()) {
    FocusRing::draw(painter, QRectF(rect()), cornerRadius);
  }

  const TimerBlockLayout& layout = look_.layout;
  if (!layout.showsProject()) {
    return;
  }
  const QFont projectFont = calendarFont(QFont(), 11, QFont::DemiBold);
  const QFont rowFont = calendarFont(QFont(), 10);
  const int padding = static_cast<int>(layout.verticalPadding());
  const QRect content = rect().adjusted(leadingPadding, padding, -trailingPadding, -padding);
  const QFontMetrics projectMetrics(projectFont);
  const QFontMetrics rowMetrics(rowFont);
  int top = content.top();
  if (!layout.showsDuration()) {
    top = content.top() + (content.height() - projectMetrics.height()) / 2;
  }
  painter.setFont(projectFont);
  painter.setPen(appearance_.ink);
  painter.drawText(QRect(content.left(), top, content.width(), projectMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   projectMetrics.elidedText(qtext(entry.projectName), Qt::ElideRight, content.width()));
  if (!layout.showsDuration()) {
    return;
  }
  top += projectMetrics.height() + lineSpacing;
  int left = content.left();
  const QRect row(left, top, content.width(), rowMetrics.height());
  if (entry.isRunning()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(left, row.center().y() - 2.0, 5, 5));
    left += 5 + 4;
  }
  painter.setFont(rowFont);
  painter.setPen(appearance_.muted);
  const int rowWidth = content.right() - left;
  painter.drawText(
      QRect(left, top, rowWidth, rowMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
      rowMetrics.elidedText(qtext(CalendarLaneText::durationLine(entry.isRunning(), look_.duration)),
                            Qt::ElideRight, rowWidth));
}

}  // namespace tallyvane
