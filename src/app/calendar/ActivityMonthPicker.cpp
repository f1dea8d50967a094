#include "app/calendar/ActivityMonthPicker.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

#include "app/calendar/CalendarFont.h"
#include "app/calendar/CalendarModel.h"
#include "app/calendar/MonthGrid.h"
#include "app/style/AppearancePreference.h"
#include "app/style/PlainText.h"

namespace tallyvane {
namespace {

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

// One day of the grid: its number, a soft accent fill when it is the shown day, an accent outline
// when it is today, dimmed outside the shown month.
class DayCell final : public QAbstractButton {
 public:
  DayCell(ActivityMonthPicker& picker, const AppearancePreference& preference, QWidget* parent)
      : QAbstractButton(parent), picker_(picker), preference_(preference) {
    setFixedSize(34, 32);
    setFocusPolicy(Qt::StrongFocus);
  }

  void setDay(Calendar::Day day, bool selected, bool today, bool inMonth, const std::string& label) {
    day_ = day;
    selected_ = selected;
    today_ = today;
    inMonth_ = inMonth;
    setText(QString::number(day.day));
    setAccessibleName(PlainText::qt(label));
    update();
  }
  Calendar::Day day() const { return day_; }
  bool selected() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ActivityAppearance appearance = preference_.appearance(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Days of the next and previous months are dimmed, yet at half strength rather than 0.4, which
    // left them under a 3:1 contrast on the light ground.
    painter.setOpacity(inMonth_ ? 1.0 : 0.5);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 6, 6);
    if (selected_) {
      painter.fillPath(shape, withAlpha(ActivityAppearance::accent(), 0.16));
    }
    if (today_) {
      painter.setPen(QPen(withAlpha(ActivityAppearance::accent(), 0.65), 1));
      painter.drawPath(shape);
    }
    if (hasFocus()) {
      painter.setPen(QPen(withAlpha(appearance.ink, 0.55), 1.5));
      painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 5, 5);
    }
    painter.setPen(appearance.ink);
    painter.setFont(calendarFont(font(), 13));
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Up:
        picker_.moveFocus(-7);
        return;
      case Qt::Key_Down:
        picker_.moveFocus(7);
        return;
      case Qt::Key_Left:
        picker_.moveFocus(-1);
        return;
      case Qt::Key_Right:
        picker_.moveFocus(1);
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        click();
        return;
      default:
        QAbstractButton::keyPressEvent(event);
    }
  }

 private:
  ActivityMonthPicker& picker_;
  const AppearancePreference& preference_;
  Calendar::Day day_{};
  bool selected_ = false;
  bool today_ = false;
  bool inMonth_ = true;
};

QIcon chevron(bool forward, const QColor& colour) {
  QIcon icon;
  for (qreal ratio : {1.0, 2.0}) {
    QPixmap pixmap(QSize(14, 14) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal tip = forward ? 9.5 : 4.5;
    const qreal back = forward ? 5 : 9;
    painter.drawPolyline(QPolygonF({QPointF(back, 2.5), QPointF(tip, 7), QPointF(back, 11.5)}));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QToolButton* headerButton(bool forward, const char* name, const QColor& colour, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIcon(chevron(forward, colour));
  button->setIconSize(QSize(14, 14));
  button->setAutoRaise(true);
  button->setAccessibleName(QString::fromUtf8(name));
  return button;
}

}  // namespace

ActivityMonthPicker::ActivityMonthPicker(CalendarModel& model, const AppearancePreference& preference,
                                         QWidget* parent)
    : QFrame(parent), model_(model), preference_(preference), month_(model.calendar().localDay(model.now())) {
  const ActivityAppearance appearance = preference_.appearance(palette());
  setFixedWidth(pickerWidth);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(16, 16, 16, 16);
  stack->setSpacing(14);

  auto* header = new QHBoxLayout;
  previous_ = headerButton(false, "Previous month", appearance.ink, this);
  next_ = headerButton(true, "Next month", appearance.ink, this);
  title_ = new QLabel(this);
  title_->setTextFormat(Qt::PlainText);
  title_->setFont(calendarFont(font(), 13, QFont::DemiBold));
  header->addWidget(previous_);
  header->addStretch(1);
  header->addWidget(title_);
  header->addStretch(1);
  header->addWidget(next_);
  stack->addLayout(header);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(3);
  grid->setVerticalSpacing(5);
  const CalendarText& text = model_.text();
  for (int i = 0; i < 7; ++i) {
    auto* name = PlainText::label(text.shortWeekday((text.firstWeekday() - 1 + i) % 7 + 1), this);
    name->setFont(calendarFont(font(), 11));
    name->setAlignment(Qt::AlignCenter);
    name->setFixedSize(34, 24);
    QPalette colours = name->palette();
    colours.setColor(QPalette::WindowText, appearance.muted);
    name->setPalette(colours);
    grid->addWidget(name, 0, i);
  }
  for (int i = 0; i < 42; ++i) {
    auto* cell = new DayCell(*this, preference_, this);
    cells_.push_back(cell);
    grid->addWidget(cell, 1 + i / 7, i % 7);
    connect(cell, &QAbstractButton::clicked, this, [this, cell] { pick(cell->day()); });
  }
  auto* centred = new QHBoxLayout;
  centred->addStretch(1);
  centred->addLayout(grid);
  centred->addStretch(1);
  stack->addLayout(centred);

  auto* divider = new QFrame(this);
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette line = divider->palette();
  line.setColor(QPalette::Window, appearance.line);
  divider->setPalette(line);
  stack->addWidget(divider);

  today_ = new QPushButton(QStringLiteral("Today"), this);
  stack->addWidget(today_);

  connect(previous_, &QAbstractButton::clicked, this, [this] { moveMonth(-1); });
  connect(next_, &QAbstractButton::clicked, this, [this] { moveMonth(1); });
  connect(today_, &QAbstractButton::clicked, this, &ActivityMonthPicker::pickToday);

  // Coming on screen: the shown day's month, with the shown day focused.
  const Calendar::Day selected = model_.calendar().localDay(model_.state().day);
  focusedDay_ = selected;
  showMonth(selected);
}

ActivityMonthPicker* ActivityMonthPicker::popUp(CalendarModel& model, const AppearancePreference& preference,
                                                QWidget& anchor) {
  auto* picker = new ActivityMonthPicker(model, preference, &anchor);
  picker->setWindowFlags(Qt::Popup);
  picker->setAttribute(Qt::WA_DeleteOnClose);
  picker->adjustSize();
  picker->move(anchor.mapToGlobal(QPoint((anchor.width() - picker->width()) / 2, anchor.height() + 4)));
  picker->show();
  return picker;
}

QAbstractButton* ActivityMonthPicker::cell(Calendar::Day day) const {
  for (QAbstractButton* button : cells_) {
    if (static_cast<DayCell*>(button)->day() == day) {
      return button;
    }
  }
  return nullptr;
}

void ActivityMonthPicker::showMonth(Calendar::Day month) {
  month_ = month;
  const CalendarText& text = model_.text();
  const Calendar& calendar = model_.calendar();
  days_ = MonthGrid::days(month_, text.firstWeekday());
  PlainText::setText(*title_, text.monthTitle(MonthGrid::startOf(calendar, month_)));
  const Calendar::Day selected = calendar.localDay(model_.state().day);
  const Calendar::Day today = calendar.localDay(model_.now());
  for (std::size_t i = 0; i < cells_.size() && i < days_.size(); ++i) {
    const Calendar::Day day = days_[i];
    static_cast<DayCell*>(cells_[i])->setDay(day, day == selected, day == today,
                                             MonthGrid::sameMonth(day, month_), text.fullDate(day));
  }
}

void ActivityMonthPicker::focusCell() {
  if (!focusedDay_) {
    return;
  }
  if (QAbstractButton* focused = cell(*focusedDay_)) {
    focused->setFocus(Qt::OtherFocusReason);
  }
}

void ActivityMonthPicker::moveMonth(int offset) {
  showMonth(MonthGrid::addingMonths(month_, offset));
}

void ActivityMonthPicker::moveFocus(int days) {
  const Calendar::Day from = focusedDay_.value_or(month_);
  const Calendar::Day to = MonthGrid::addingDays(from, days);
  if (std::find(days_.begin(), days_.end(), to) == days_.end()) {
    showMonth(to);
  }
  focusedDay_ = to;
  focusCell();
}

void ActivityMonthPicker::pick(Calendar::Day day) {
  model_.showDay(MonthGrid::startOf(model_.calendar(), day));
  dismiss();
}

void ActivityMonthPicker::pickToday() {
  model_.showDay(model_.now());
  dismiss();
}

void ActivityMonthPicker::dismiss() {
  if (!dismissed_) {
    dismissed_ = true;
    model_.setShowingDates(false);
  }
  close();
}

void ActivityMonthPicker::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    dismiss();
    return;
  }
  QFrame::keyPressEvent(event);
}

void ActivityMonthPicker::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  dismissed_ = false;
  model_.setShowingDates(true);
  focusCell();
}

void ActivityMonthPicker::closeEvent(QCloseEvent* event) {
  if (!dismissed_) {
    dismissed_ = true;
    model_.setShowingDates(false);
  }
  QFrame::closeEvent(event);
}

void ActivityMonthPicker::paintEvent(QPaintEvent* event) {
  QPainter(this).fillRect(rect(), preference_.appearance(palette()).background);
  QFrame::paintEvent(event);
}

}  // namespace tallyvane
