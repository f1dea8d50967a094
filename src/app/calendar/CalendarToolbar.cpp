#include "app/calendar/CalendarToolbar.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

#include <algorithm>
#include <utility>

#include "app/calendar/ActivityCalendarView.h"
#include "app/calendar/ActivityMonthPicker.h"
#include "app/calendar/ButtonGlyph.h"
#include "app/calendar/CalendarFont.h"
#include "app/calendar/CalendarModel.h"
#include "app/calendar/CalendarZoomControls.h"
#include "app/calendar/RecordingStatus.h"
#include "app/style/AppearancePreference.h"
#include "app/style/BrandLockup.h"
#include "app/style/PlainText.h"
#include "app/style/TabOrder.h"
#include "app/style/ToolbarFlexibleSpace.h"

namespace tallyvane {
namespace {

constexpr int groupGap = 12;

// A chevron in the button's text colour for each state, so a disabled look follows the palette.
QIcon chevron(bool right, const QPalette& palette) {
  return buttonGlyph(palette, 1.8, [right](QPainter& painter) {
    const double tip = right ? 9.5 : 4.5;
    const double tail = right ? 5 : 9;
    painter.drawPolyline(QPolygonF({QPointF(tail, 2.5), QPointF(tip, 7), QPointF(tail, 11.5)}));
  });
}

QToolButton* dayButton(const char* text, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIconSize(QSize(14, 14));
  // The whole frame takes the click, not only the glyph.
  button->setFixedSize(26, 24);
  button->setAutoRaise(true);
  button->setToolTip(QString::fromUtf8(text));
  button->setAccessibleName(QString::fromUtf8(text));
  return button;
}

QHBoxLayout* row(QWidget* parent, int spacing) {
  auto* made = new QHBoxLayout(parent);
  made->setContentsMargins(0, 0, 0, 0);
  made->setSpacing(spacing);
  return made;
}

}  // namespace

CalendarToolbar::CalendarToolbar(ActivityCalendarView& calendar, const AppearancePreference& preference,
                                 QWidget* parent)
    : QWidget(parent),
      calendar_(calendar),
      model_(calendar.model()),
      preference_(preference),
      leading_(new QWidget(this)),
      centre_(new QWidget(this)),
      trailing_(new QWidget(this)),
      previous_(dayButton("Previous day", centre_)),
      date_(new QToolButton(centre_)),
      next_(dayButton("Next day", centre_)),
      today_(new QPushButton(QStringLiteral("Today"), centre_)),
      status_(new RecordingStatus(trailing_)),
      accessorySlot_(new QWidget(trailing_)),
      settings_(new QToolButton(trailing_)) {
  row(leading_, 0)->addWidget(withoutSharedBackground(new BrandLockup(leading_)));

  previous_->setIcon(chevron(false, previous_->palette()));
  next_->setIcon(chevron(true, next_->palette()));
  auto* middle = row(centre_, 0);
  middle->addWidget(previous_);
  middle->addWidget(date_);
  middle->addWidget(next_);
  middle->addSpacing(8);
  middle->addWidget(today_);
  date_->setAutoRaise(true);
  date_->setFont(calendarFont(font(), 13, QFont::DemiBold));
  date_->setMinimumWidth(124);
  date_->setToolTip(QStringLiteral("Choose a date"));
  today_->setToolTip(QStringLiteral("Go to today"));

  auto* end = row(trailing_, 10);
  // A stretch, not a widget: a box puts no spacing beside it, which the status needs at the
  // window's smallest width.
  end->addStretch(1);
  CalendarZoomControls& zoom = calendar.zoomControls();
  zoom.setParent(trailing_);
  zoom.show();
  end->addWidget(&zoom);
  end->addWidget(withoutSharedBackground(status_));
  row(accessorySlot_, 0);
  accessorySlot_->hide();
  end->addWidget(accessorySlot_);
  settings_->setText(QStringLiteral("Settings"));
  settings_->setToolTip(QStringLiteral("Settings"));
  settings_->setAutoRaise(true);
  const QIcon gear = QIcon::fromTheme(QStringLiteral("preferences-system"),
                                      QIcon::fromTheme(QStringLiteral("emblem-system")));
  if (!gear.isNull()) {
    settings_->setIcon(gear);
    settings_->setIconSize(QSize(16, 16));
    settings_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  end->addWidget(settings_);

  connect(previous_, &QToolButton::clicked, &model_, [this] { model_.moveDay(-1); });
  connect(next_, &QToolButton::clicked, &model_, [this] { model_.moveDay(1); });
  connect(today_, &QPushButton::clicked, &model_, &CalendarModel::showToday);
  connect(date_, &QToolButton::clicked, this, &CalendarToolbar::toggleDates);
  connect(settings_, &QToolButton::clicked, this, [this] {
    if (openSettings_) {
      openSettings_();
    }
  });

  // The keys live on the calendar, so they work wherever the host puts this bar. Ctrl+T does
  // nothing on today, as its button is then disabled.
  const auto key = [this, &calendar](QKeySequence sequence, auto action) {
    auto* shortcut = new QShortcut(sequence, &calendar);
    shortcut->setContext(Qt::WindowShortcut);
    connect(this, &QObject::destroyed, shortcut, &QObject::deleteLater);
    connect(shortcut, &QShortcut::activated, this, action);
  };
  key(QKeySequence(Qt::CTRL | Qt::Key_Left), [this] { model_.moveDay(-1); });
  key(QKeySequence(Qt::CTRL | Qt::Key_Right), [this] { model_.moveDay(1); });
  key(QKeySequence(Qt::CTRL | Qt::Key_T), [this] { model_.showToday(); });

  connect(&model_, &CalendarModel::stateChanged, this, &CalendarToolbar::refresh);
  connect(&model_, &CalendarModel::minuteChanged, this, &CalendarToolbar::refresh);
  connect(&model_, &CalendarModel::statusChanged, this, &CalendarToolbar::refresh);
  connect(&preference_, &AppearancePreference::changed, this, &CalendarToolbar::refresh);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The zoom group came from the calendar after the buttons were made: Tab goes left to right.
  TabOrder::chain(*this);
  refresh();
}

QAbstractButton& CalendarToolbar::previousButton() const {
  return *previous_;
}
QAbstractButton& CalendarToolbar::dateButton() const {
  return *date_;
}
QAbstractButton& CalendarToolbar::nextButton() const {
  return *next_;
}
QAbstractButton& CalendarToolbar::todayButton() const {
  return *today_;
}
QAbstractButton& CalendarToolbar::settingsButton() const {
  return *settings_;
}

void CalendarToolbar::setAccessory(QWidget* accessory) {
  QLayout* slot = accessorySlot_->layout();
  while (QLayoutItem* item = slot->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (accessory != nullptr) {
    slot->addWidget(accessory);
  }
  accessorySlot_->setVisible(accessory != nullptr);
  TabOrder::chain(*this);
  updateGeometry();
  place();
}

void CalendarToolbar::setOpenSettings(std::function<void()> open) {
  openSettings_ = std::move(open);
}

void CalendarToolbar::refresh() {
  const Date day = model_.state().day;
  const CalendarText& text = model_.text();
  date_->setText(PlainText::qt(text.dateButton(day)));
  date_->setAccessibleName(PlainText::qt("Choose activity date, " + text.fullDate(day)));
  today_->setEnabled(!model_.showsToday());
  status_->setStatus(model_.status(), preference_.appearance(palette()));
  if (!model_.state().showingDates && picker_) {
    picker_->dismiss();
  }
  updateGeometry();
  place();
}

void CalendarToolbar::toggleDates() {
  if (picker_) {
    picker_->dismiss();
    return;
  }
  picker_ = ActivityMonthPicker::popUp(model_, preference_, *date_);
  picker_->installEventFilter(this);
}

bool CalendarToolbar::eventFilter(QObject* watched, QEvent* event) {
  // A press on the date button while the picker is open closes the picker; replayed to the button,
  // it would open it again at once.
  if (event->type() == QEvent::MouseButtonPress) {
    auto* picker = qobject_cast<ActivityMonthPicker*>(watched);
    const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    if (picker != nullptr && date_->rect().contains(date_->mapFromGlobal(global))) {
      picker->setAttribute(Qt::WA_NoMouseReplay);
    }
  }
  return QWidget::eventFilter(watched, event);
}

int CalendarToolbar::centreX(int width, int leading, int centre, int trailing, int gap) {
  const int middle = (width - centre) / 2;
  const int earliest = leading + gap;
  const int latest = width - trailing - gap - centre;
  return std::max(earliest, std::min(middle, latest));
}

QSize CalendarToolbar::sizeHint() const {
  const QSize leading = leading_->sizeHint();
  const QSize centre = centre_->sizeHint();
  const QSize trailing = trailing_->sizeHint();
  return {leading.width() + centre.width() + trailing.width() + 2 * groupGap,
          std::max({leading.height(), centre.height(), trailing.height()})};
}

QSize CalendarToolbar::minimumSizeHint() const {
  return {centre_->sizeHint().width() + groupGap + trailing_->sizeHint().width(), sizeHint().height()};
}

void CalendarToolbar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The chevrons are pictures in the palette's text colour: drawn again when the scheme changes,
  // from this bar's palette, since the buttons take the new one only after this event.
  if (event->type() == QEvent::PaletteChange) {
    previous_->setIcon(chevron(false, palette()));
    next_->setIcon(chevron(true, palette()));
  }
}

bool CalendarToolbar::event(QEvent* event) {
  // A group asks for another size when a widget in it changes or first shows (the host's accessory
  // gets its text after the bar was placed): the groups are placed by hand, so place them again.
  if (event->type() == QEvent::LayoutRequest) {
    place();
  }
  return QWidget::event(event);
}

void CalendarToolbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void CalendarToolbar::place() {
  const int brand = leading_->sizeHint().width();
  const int centre = centre_->sizeHint().width();
  const int trailing = trailing_->sizeHint().width();
  // The brand gives way first, so the status and every button keep their whole text; without it
  // the centre group may start at the bar's edge.
  const bool brandFits = brand + centre + trailing + 2 * groupGap <= width();
  leading_->setVisible(brandFits);
  const int x = centreX(width(), brandFits ? brand : -groupGap, centre, trailing, groupGap);
  const auto vertical = [this](QWidget* group, int left, int span) {
    const int tall = group->sizeHint().height();
    group->setGeometry(left, (height() - tall) / 2, span, tall);
  };
  vertical(leading_, 0, brand);
  vertical(centre_, x, centre);
  // The trailing group takes what is left after the centre, its stretch pushing it to the end.
  const int trailingStart = x + centre + groupGap;
  vertical(trailing_, trailingStart, std::max(trailing, width() - trailingStart));
}

}  // namespace tallyvane
