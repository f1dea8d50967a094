#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "app/calendar/ActivityMonthPicker.h"

class QAbstractButton;
class QPushButton;
class QToolButton;

namespace tallyvane {

class ActivityCalendarView;
class AppearancePreference;
class BrandLockup;
class CalendarModel;
class RecordingStatus;

// The calendar's toolbar, for the host window's tool bar: the brand lockup at the leading end; the
// day navigator (previous day, the date button that opens the month picker, next day) and "Today"
// in the middle of the whole bar; then, at the trailing end, the zoom group, the recording status,
// the host's accessory and "Settings". The keys (Ctrl+Left, Ctrl+Right, Ctrl+T) belong to the
// calendar; "Settings" has no key of its own, since the application's "Settings…" command already
// holds Ctrl+, and does the same.
class CalendarToolbar final : public QWidget {
  Q_OBJECT

 public:
  CalendarToolbar(ActivityCalendarView& calendar, const AppearancePreference& preference,
                  QWidget* parent = nullptr);

  // The host's control (its workspace menu), placed before "Settings"; the toolbar owns it.
  void setAccessory(QWidget* accessory);
  void setOpenSettings(std::function<void()> open);

  QAbstractButton& previousButton() const;
  QAbstractButton& dateButton() const;
  QAbstractButton& nextButton() const;
  QAbstractButton& todayButton() const;
  QAbstractButton& settingsButton() const;
  RecordingStatus& recordingStatus() const { return *status_; }
  QWidget& centre() const { return *centre_; }
  ActivityMonthPicker* monthPicker() const { return picker_.data(); }

  // Where the centre group starts: the middle of the whole bar, moved only as far as it must be to
  // keep clear of the leading and trailing groups (`gap` from each).
  static int centreX(int width, int leading, int centre, int trailing, int gap);

  QSize sizeHint() const override;
  // Without the brand, which gives way first.
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void toggleDates();
  void place();

  ActivityCalendarView& calendar_;
  CalendarModel& model_;
  const AppearancePreference& preference_;
  QWidget* leading_;
  QWidget* centre_;
  QWidget* trailing_;
  QToolButton* previous_;
  QToolButton* date_;
  QToolButton* next_;
  QPushButton* today_;
  RecordingStatus* status_;
  QWidget* accessorySlot_;
  QToolButton* settings_;
  QPointer<ActivityMonthPicker> picker_;
  std::function<void()> openSettings_;
};

}  // namespace tallyvane
