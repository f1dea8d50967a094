#include "app/calendar/SessionCard.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/calendar/CalendarFont.h"
#include "app/calendar/CalendarModel.h"
#include "app/calendar/SessionCardStyle.h"
#include "app/calendar/SummarizingRing.h"
#include "app/style/ActivityPalette.h"
#include "app/style/AppearancePreference.h"
#include "app/style/FocusRing.h"
#include "app/style/PlainText.h"

namespace tallyvane {
namespace {

constexpr qreal radius = SummarizingRing::cornerRadius;
constexpr qreal iconTile = 19;  // a 17-point icon with 1 point around it
constexpr qreal tileOverlap = 5;
constexpr double summaryFade = 0.5;
constexpr double phraseFade = 0.36;

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)) * color.alphaF());
  return color;
}

double easeOut(double progress) {
  const double p = std::clamp(progress, 0.0, 1.0);
  return 1 - (1 - p) * (1 - p);
}

QPainterPath rounded(const QRectF& rect, qreal r) {
  QPainterPath path;
  path.addRoundedRect(rect, r, r);
  return path;
}

QString qt(const std::string& text) {
  return PlainText::qt(text);
}

// A card reads as a button that is selected or not.
class SessionCardAccessible final : public QAccessibleWidget {
 public:
  explicit SessionCardAccessible(SessionCard* card) : QAccessibleWidget(card, QAccessible::Button) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = static_cast<SessionCard*>(widget())->isSelectedCard();
    return state;
  }
};

QAccessibleInterface* accessibleCard(const QString& className, QObject* object) {
  if (className == QLatin1String("tallyvane::SessionCard") && object->isWidgetType()) {
    return new SessionCardAccessible(static_cast<SessionCard*>(object));
  }
  return nullptr;
}

}  // namespace

SessionCard::SessionCard(CalendarModel& controller, const AppearancePreference& preference, IconSource icons,
                         Shared& shared, QWidget* parent)
    : QAbstractButton(parent),
      controller_(controller),
      preference_(preference),
      icons_(std::move(icons)),
      shared_(shared) {
  static const bool installed = [] {
    QAccessible::installFactory(accessibleCard);
    return true;
  }();
  (void)installed;
  setAttribute(Qt::WA_Hover);
  // Reached by Tab like the timer lane's blocks; Space and Return open it as a click does.
  setFocusPolicy(Qt::TabFocus);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (block_) {
      controller_.clickCard(block_->id());
    }
  });
  connect(&preference_, &AppearancePreference::changed, this, qOverload<>(&QWidget::update));
}

void SessionCard::setBlock(const ActivityDay::Block& block) {
  const bool wasPending = block_ && block_->isPending && block_->id() == block.id();
  if (wasPending && !block.isPending && !preference_.reduceMotion()) {
    finishedAt_ = now();
  }
  block_ = block;
  const CalendarText& text = controller_.text();
  setAccessibleName(qt(block.isPending
                           ? SessionCardStyle::summarizingLabel(text.shortTime(block.session.start()))
                           : SessionCardStyle::cardLabel(block, text)));
  selected_ = isSelectedCard();
  hovered_ = isHoveredCard();
  update();
}

void SessionCard::refresh() {
  // Of the calendar's state only the selection and the hover show on a card: any other change
  // leaves it as it was painted.
  const bool selected = isSelectedCard();
  const bool hovered = isHoveredCard();
  if (selected == selected_ && hovered == hovered_) {
    return;
  }
  const bool selectionChanged = selected != selected_;
  selected_ = selected;
  hovered_ = hovered;
  update();
  if (!selectionChanged) {
    return;
  }
  QAccessibleStateChangeEvent event(this, [] {
    QAccessible::State changed;
    changed.selected = true;
    return changed;
  }());
  QAccessible::updateAccessibility(&event);
}

bool SessionCard::isSelectedCard() const {
  return block_ && controller_.lane().selectedID == block_->id();
}

bool SessionCard::isHoveredCard() const {
  return block_ && controller_.state().hoveredID == block_->id();
}

QSize SessionCard::sizeHint() const {
  return {300, 32};
}

double SessionCard::now() const {
  return controller_.now().secondsSinceReferenceDate();
}

bool SessionCard::isCrossFading() const {
  return finishedAt_ && !block_->isPending && now() - *finishedAt_ < summaryFade;
}

bool SessionCard::isAnimating() const {
  return isVisible() && block_ && (block_->isPending || isCrossFading()) && !preference_.reduceMotion();
}

QRect SessionCard::frameRect() const {
  // A summarising card's glow lies on the timeline around it.
  const int reach = hasGlow() ? static_cast<int>(std::ceil(SummarizingRing::reach)) + 1 : 0;
  return geometry().adjusted(-reach, -reach, reach, reach);
}

void SessionCard::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  if (block_) {
    controller_.enterCard(block_->id());
  }
}

void SessionCard::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  if (block_) {
    controller_.leaveCard(block_->id());
  }
}

bool SessionCard::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && block_) {
    auto* help = static_cast<QHelpEvent*>(event);
    const bool overApps = !block_->isPending && appStackRect().contains(help->pos());
    const std::string text = overApps ? SessionCardStyle::appNames(*block_)
                                      : SessionCardStyle::toolTip(*block_, controller_.text());
    QToolTip::showText(help->globalPos(), PlainText::toolTip(text), this);
    return true;
  }
  return QAbstractButton::event(event);
}

const SessionCard::Measured& SessionCard::measure(Measured& kept, const QString& text, const QFont& font,
                                                  qreal width) {
  if (kept.width != width || kept.text != text || kept.font != font) {
    const QFontMetricsF metrics(font);
    kept.text = text;
    kept.font = font;
    kept.width = width;
    kept.shown = width < 0 ? text : metrics.elidedText(text, Qt::ElideRight, width);
    kept.advance = metrics.horizontalAdvance(kept.shown);
  }
  return kept;
}

const SessionCard::Measured& SessionCard::tag() const {
  // A negative width: the label is never cut.
  return measure(tag_, qt(SessionCardStyle::categoryLabel(block_->category)),
                 calendarFont(font(), 10, QFont::Medium), -2);
}

QRectF SessionCard::appStackRect() const {
  if (!block_ || block_->apps.empty()) {
    return {};
  }
  const qreal tagWidth = 7 + 6 + 5 + tag().advance + 7;
  const auto count = static_cast<qreal>(std::min<std::size_t>(block_->apps.size(), 3));
  const qreal width = count * iconTile - (count - 1) * tileOverlap;
  const qreal right = rect().width() - 8 - tagWidth - 8;
  return {right - width, (rect().height() - iconTile) / 2, width, iconTile};
}

void SessionCard::paintEvent(QPaintEvent*) {
  if (!block_) {
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const ActivityAppearance appearance = preference_.appearance(palette());
  const QRectF area = QRectF(rect());
  if (isCrossFading()) {
    const double progress = easeOut((now() - *finishedAt_) / summaryFade);
    paintSummarizing(painter, appearance, area, 1 - progress);
    paintFinished(painter, appearance, area, progress, 4 * (1 - progress));
  } else if (block_->isPending) {
    paintSummarizing(painter, appearance, area, 1);
  } else {
    paintFinished(painter, appearance, area, 1, 0);
  }
  if (hasFocus()) {
    FocusRing::draw(painter, area, radius);
  }
}

void SessionCard::keyPressEvent(QKeyEvent* event) {
  if (FocusRing::opens(*event)) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void SessionCard::paintFinished(QPainter& painter, const ActivityAppearance& appearance, const QRectF& area,
                                double opacity, double rise) const {
  const ActivityDay::Block& block = *block_;
  painter.save();
  painter.setOpacity(opacity);
  painter.translate(0, rise);
  const bool selected = isSelectedCard();
  const double shade = SessionCardStyle::shade(selected, isHoveredCard(), preference_.scheme(palette()));
  const QColor tint = ActivityPalette::color(block.category);
  // Surface, tint, accent bar and border: the card's own outline clips the bar's corners round.
  TileBackdrops::Look look;
  look.height = height();
  look.scale = static_cast<int>(std::lround(devicePixelRatioF() * 100));
  look.radius = radius;
  look.surface = appearance.surface.rgba();
  look.wash = withAlpha(tint, shade).rgba();
  look.barWidth = 3;
  look.bar = tint.rgba();
  look.setBorder(selected, appearance.ink.rgba(), withAlpha(tint, 0.3).rgba(), radius - 0.375);
  shared_.backdrops.draw(painter, area, look);

  const qreal middle = area.center().y();
  qreal x = area.left() + 12;
  const qreal right = area.right() - 8;

  const QFont timeFont = calendarFont(font(), 10.5);
  painter.setFont(timeFont);
  painter.setPen(appearance.muted);
  painter.drawText(QRectF(x, area.top(), 54, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   qt(controller_.text().shortTime(block.session.start())));
  x += 54 + 8;

  // The category tag keeps its size; the icons stand before it; the title takes what is left.
  const Measured& tagLabel = tag();
  const QFont& tagFont = tagLabel.font;
  const qreal tagWidth = 7 + 6 + 5 + tagLabel.advance + 7;
  const qreal tagHeight = QFontMetricsF(tagFont).height() + 6;
  const QRectF tag(right - tagWidth, middle - tagHeight / 2, tagWidth, tagHeight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withAlpha(appearance.surface, 0.85));
  painter.drawRoundedRect(tag, tagHeight / 2, tagHeight / 2);
  painter.setBrush(ActivityPalette::color(block.category));
  painter.drawEllipse(QRectF(tag.left() + 7, middle - 3, 6, 6));
  painter.setFont(tagFont);
  painter.setPen(withAlpha(appearance.ink, 0.85));
  painter.drawText(QRectF(tag.left() + 7 + 6 + 5, tag.top(), tagLabel.advance + 1, tagHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, tagLabel.shown);

  qreal titleRight = tag.left() - 8;
  const QRectF stack = appStackRect().translated(0, 0);
  if (!stack.isEmpty()) {
    const std::size_t count = std::min<std::size_t>(block.apps.size(), 3);
    // Earlier applications stand in front: draw from the last.
    for (std::size_t i = count; i-- > 0;) {
      const QRectF tileRect(stack.left() + static_cast<qreal>(i) * (iconTile - tileOverlap), stack.top(),
                            iconTile, iconTile);
      const QPainterPath tilePath = rounded(tileRect, 5);
      painter.fillPath(tilePath, appearance.surface);
      painter.fillPath(tilePath, withAlpha(tint, shade));
      const QImage icon = icons_ ? icons_(block.apps[i].bundleIdentifier) : QImage();
      if (!icon.isNull()) {
        painter.drawImage(tileRect.adjusted(1, 1, -1, -1), icon);
      }
    }
    titleRight = stack.left() - 8;
  }

  const QFont titleFont = calendarFont(font(), 12.5, QFont::DemiBold);
  painter.setFont(titleFont);
  painter.setPen(appearance.ink);
  const qreal titleWidth = std::max<qreal>(titleRight - x, 0);
  const QString& title = measure(title_, qt(block.title), titleFont, titleWidth).shown;
  painter.drawText(QRectF(x, area.top(), titleWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter, title);

  painter.restore();
}

void SessionCard::paintGlow(QPainter& painter, const QRectF& cardRect) const {
  if (!hasGlow()) {
    return;
  }
  const SessionCardStyle::SummarizingFrame frame =
      SessionCardStyle::summarizingFrame(now(), preference_.reduceMotion());
  const qreal ratio = devicePixelRatioF();
  const double reach = SummarizingRing::reachPixels(ratio) / ratio;
  shared_.ring.glow(cardRect.size(), ratio, frame.ringAngle)
      .draw(painter, cardRect.topLeft() - QPointF(reach, reach));
}

void SessionCard::paintSummarizing(QPainter& painter, const ActivityAppearance& appearance,
                                   const QRectF& area, double opacity) const {
  const bool still = preference_.reduceMotion();
  const double t = now();
  const SessionCardStyle::SummarizingFrame frame = SessionCardStyle::summarizingFrame(t, still);
  painter.save();
  painter.setOpacity(opacity);
  const qreal ring = SummarizingRing::ringWidth;
  painter.fillPath(rounded(area.adjusted(ring, ring, -ring, -ring), radius - ring), appearance.surface);
  shared_.ring.ring(area.size(), devicePixelRatioF(), frame.ringAngle, appearance.surface)
      .draw(painter, area.topLeft());

  qreal x = area.left() + 13.5;
  painter.setFont(calendarFont(font(), 10.5));
  painter.setPen(appearance.muted);
  painter.drawText(QRectF(x, area.top(), 54, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   qt(controller_.text().shortTime(block_->session.start())));
  x += 54 + 8;

  // The ellipsis: three dots that light up one after another while motion is allowed.
  const qreal middle = area.center().y();
  const int lit = still ? -1 : static_cast<int>(std::fmod(std::floor(t / 0.4), 4.0));
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 3; ++i) {
    painter.setBrush(withAlpha(appearance.muted, lit == i ? 1.0 : still ? 1.0 : 0.45));
    painter.drawEllipse(QPointF(x + 1.6 + i * 4.4, middle + 0.5), 1.5, 1.5);
  }
  x += 13 + 8;

  const QFont phraseFont = calendarFont(font(), 12, QFont::DemiBold);
  painter.setFont(phraseFont);
  const qreal width = std::max<qreal>(area.right() - 8 - x, 0);
  if (frame.phrase != lastPhrase_) {
    previousPhrase_ = still || lastPhrase_ < 0 ? -1 : lastPhrase_;
    phraseChangedAt_ = t;
    lastPhrase_ = frame.phrase;
  }
  const double progress = previousPhrase_ < 0 ? 1.0 : easeOut((t - phraseChangedAt_) / phraseFade);
  const auto drawPhrase = [&](int index, double alpha, double offset) {
    const Measured& measured = measure(
        phrases_[index], QString::fromUtf8(SessionCardStyle::phrases.at(static_cast<std::size_t>(index))),
        phraseFont, width);
    const QString& phrase = measured.shown;
    const qreal textWidth = std::max<qreal>(measured.advance, 1);
    QLinearGradient shimmer(QPointF(x, 0), QPointF(x + textWidth, 0));
    const auto& stops = frame.shimmerStops;
    shimmer.setStops({{stops[0], appearance.muted},
                      {stops[1], appearance.muted},
                      {stops[2], appearance.ink},
                      {stops[3], appearance.muted},
                      {stops[4], appearance.muted}});
    painter.setOpacity(opacity * alpha);
    painter.setPen(QPen(QBrush(shimmer), 1));
    painter.drawText(QRectF(x, area.top() + offset, width, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     phrase);
  };
  if (progress < 1 && previousPhrase_ >= 0) {
    drawPhrase(previousPhrase_, 1 - progress, 5 * progress);
  }
  drawPhrase(frame.phrase, progress, 5 * (1 - progress));
  painter.restore();
}

}  // namespace tallyvane
