#include "app/calendar/TimelineCanvas.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/calendar/CalendarFont.h"
#include "app/calendar/CalendarModel.h"
#include "app/style/ActivityAppearance.h"
#include "app/style/AppearancePreference.h"
#include "app/style/PlainText.h"

namespace tallyvane {
namespace {

constexpr int frameMilliseconds = 34;  // at most 30 frames a second

// The current-time marker: a dot and a line in the brand accent through the current minute.
class NowMarker final : public QWidget {
 public:
  explicit NowMarker(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Current time"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ActivityAppearance::accent());
    painter.drawEllipse(QRectF(0, 0, 8, 8));
    painter.drawRect(QRectF(8, 4 - 0.75, width() - 8, 1.5));
  }
};

}  // namespace

TimelineCanvas::TimelineCanvas(CalendarModel& controller, const AppearancePreference& preference,
                               SessionCard::IconSource icons, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      preference_(preference),
      icons_(std::move(icons)),
      laneLayer_(new QWidget(this)),
      nowMarker_(new NowMarker(this)) {
  laneLayer_->setObjectName(QStringLiteral("timerLane"));
  // It paints every pixel it is asked for, so a scroll moves what is on screen and repaints only
  // the strip that came into view.
  setAttribute(Qt::WA_OpaquePaintEvent);
  frames_.setInterval(frameMilliseconds);
  connect(&frames_, &QTimer::timeout, this, &TimelineCanvas::nextFrame);
  connect(&preference_, &AppearancePreference::changed, this, &TimelineCanvas::updateClock);
  relayout();
}

QSize TimelineCanvas::sizeHint() const {
  return {600, pixel(layout_.canvasHeight())};
}

SessionCard* TimelineCanvas::card(const Uuid& id) const {
  const auto found = cards_.find(id);
  return found == cards_.end() ? nullptr : found->second;
}

void TimelineCanvas::relayout() {
  const ActivityDay& day = controller_.day();
  geometry_ =
      TimelineGeometry{day.interval(), controller_.state().pointsPerHour, static_cast<double>(width())};
  layout_ = layoutDay(day, geometry_.pointsPerHour);
  const int height = pixel(layout_.canvasHeight());
  if (minimumHeight() != height) {
    setMinimumHeight(height);
    updateGeometry();
  }

  placeCards();
  laneLayer_->setGeometry(pixel(TimelineGeometry::laneX), 0, pixel(TimelineGeometry::laneWidth),
                          std::max(height, this->height()));
  placeNowMarker();
  update();
  Q_EMIT laidOut(geometry_);
}

QRect TimelineCanvas::visibleBand() const {
  const QWidget* parent = parentWidget();
  return parent == nullptr ? rect() : rect() & QRect(-pos(), parent->size());
}

void TimelineCanvas::placeCards() {
  const QRect band = visibleBand();
  const int margin = band.height() / 2;
  const double top = band.top() - margin;
  const double bottom = band.bottom() + 1 + margin;
  const ActivityDay& day = controller_.day();
  std::map<Uuid, SessionCard*> kept;
  for (const CardPlacement& placement : layout_.cards) {
    const double y = TimelineGeometry::inset + placement.y;
    if (y >= bottom || y + placement.height <= top) {
      continue;
    }
    const ActivityDay::Block* block = day.find(placement.id);
    if (block == nullptr) {
      continue;
    }
    const auto found = cards_.find(placement.id);
    SessionCard* card = found == cards_.end() ? nullptr : found->second;
    if (card == nullptr) {
      card = new SessionCard(controller_, preference_, icons_, shared_, this);
      card->setBlock(*block);
    } else {
      cards_.erase(found);
      if (card->block() != *block) {
        card->setBlock(*block);
      }
    }
    card->setGeometry(pixel(TimelineGeometry::cardsX), pixel(y), pixel(geometry_.cardsWidth()),
                      pixel(placement.height));
    card->show();
    kept.emplace(placement.id, card);
  }
  // What is left went out of view or out of the day. A card may be under the pointer in the
  // middle of an event, so it goes once the event is over.
  for (const auto& [id, card] : cards_) {
    card->hide();
    card->deleteLater();
  }
  cards_ = std::move(kept);
  updateClock();
}

void TimelineCanvas::updateClock() {
  const QRect band = visibleBand();
  const bool run = isVisible() && std::any_of(cards_.begin(), cards_.end(), [&](const auto& entry) {
                     return entry.second->isAnimating() && entry.second->frameRect().intersects(band);
                   });
  if (run && !frames_.isActive()) {
    frames_.start();
  } else if (!run && frames_.isActive()) {
    frames_.stop();
  }
}

void TimelineCanvas::nextFrame() {
  const QRect band = visibleBand();
  for (const auto& [id, card] : cards_) {
    if (card->isAnimating()) {
      const QRect frame = card->frameRect();
      if (frame.intersects(band)) {
        update(frame);
      }
    }
  }
  updateClock();
}

void TimelineCanvas::refreshCards() {
  for (const auto& [id, card] : cards_) {
    card->refresh();
  }
}

void TimelineCanvas::setSliding(bool sliding) {
  shared_.ring.setTransient(sliding);
}

void TimelineCanvas::placeNowMarker() {
  const Date now = controller_.now();
  const Date minute = Date::fromUnix(std::floor(now.unixSeconds() / 60) * 60);
  if (!geometry_.day.contains(minute)) {
    nowMarker_->hide();
    return;
  }
  const int x = pixel(TimelineGeometry::nowX);
  nowMarker_->setGeometry(x, pixel(geometry_.canvasY(minute) - 4), std::max(width() - x, 8), 8);
  nowMarker_->show();
  nowMarker_->raise();
}

void TimelineCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (static_cast<double>(width()) != geometry_.width) {
    relayout();
  } else {
    placeCards();
  }
}

void TimelineCanvas::moveEvent(QMoveEvent* event) {
  // The scroll area scrolls by moving the canvas.
  QWidget::moveEvent(event);
  placeCards();
}

void TimelineCanvas::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateClock();
}

void TimelineCanvas::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  updateClock();
}

bool TimelineCanvas::event(QEvent* event) {
  if (event->type() == QEvent::ParentAboutToChange && parentWidget() != nullptr) {
    parentWidget()->removeEventFilter(this);
  } else if (event->type() == QEvent::ParentChange && parentWidget() != nullptr) {
    // A taller view shows more of the canvas without resizing it.
    parentWidget()->installEventFilter(this);
    placeCards();
  }
  return QWidget::event(event);
}

bool TimelineCanvas::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    placeCards();
  }
  return QWidget::eventFilter(watched, event);
}

void TimelineCanvas::paintEvent(QPaintEvent* event) {
  const ActivityAppearance appearance = preference_.appearance(palette());
  QPainter painter(this);
  painter.fillRect(event->rect(), appearance.surface);

  // The divider: the line at 60 % over the surface, worked out once, since an opaque fill of a tall
  // strip is a plain copy where a translucent one is blended row by row. Drawn before the grid,
  // whose lines then cross it as they would cross the translucent line.
  const auto over = [](int line, int surface) {
    return static_cast<int>(std::lround(0.6 * line + 0.4 * surface));
  };
  const QColor divider(over(appearance.line.red(), appearance.surface.red()),
                       over(appearance.line.green(), appearance.surface.green()),
                       over(appearance.line.blue(), appearance.surface.blue()));
  painter.fillRect(QRectF(TimelineGeometry::dividerX, TimelineGeometry::inset, 1, layout_.contentHeight),
                   divider);

  const QFont labelFont = calendarFont(font(), 10, QFont::Medium);
  painter.setFont(labelFont);
  const double right = static_cast<double>(width());
  const Calendar& calendar = controller_.calendar();
  const double top = event->rect().top() - 12;
  const double bottom = event->rect().bottom() + 12;
  for (const Date mark : quarters(geometry_.day)) {
    const double y = geometry_.canvasY(mark);
    if (y < top || y > bottom) {
      continue;
    }
    const auto minute =
        static_cast<int>(std::fmod(std::floor(calendar.localSecondsIntoDay(mark) / 60), 60.0));
    if (minute == 0) {
      painter.setPen(appearance.muted);
      painter.drawText(QRectF(0, y - 6, TimelineGeometry::labelWidth, 12), Qt::AlignRight | Qt::AlignVCenter,
                       PlainText::qt(controller_.text().hourLabel(mark)));
      painter.fillRect(QRectF(TimelineGeometry::lineX, std::floor(y), right - TimelineGeometry::lineX, 1),
                       appearance.line);
    } else if (minute == 30) {
      QColor half = appearance.line;
      half.setAlphaF(0.45F);
      painter.fillRect(QRectF(TimelineGeometry::lineX, std::floor(y), right - TimelineGeometry::lineX, 1),
                       half);
    }
  }

  for (const auto& [id, card] : cards_) {
    if (card->hasGlow() && card->isVisible() && card->frameRect().intersects(event->rect())) {
      card->paintGlow(painter, QRectF(card->geometry()));
    }
  }
  if (!painted_) {
    painted_ = true;
    // Building a busy day's cards, texts and layout frees megabytes between the blocks kept, and
    // malloc holds on to them for the life of the window; once the calendar is on screen they go
    // back, after this paint has reached the screen.
    QMetaObject::invokeMethod(
        this, [] { ::malloc_trim(0); }, Qt::QueuedConnection);
  }
}

}  // namespace tallyvane
