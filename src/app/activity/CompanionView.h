#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/activity/ActivityNoticeBar.h"
#include "app/activity/SwitchNoticeExpiry.h"
#include "app/style/ActivityAppearance.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tallyvane {

class ActivityCalendarView;
class AppearancePreference;
class BannerFrame;
class BannerTransition;
class CalendarToolbar;
class CompanionSource;
class ActivitySymbol;
class TimerElsewhereBanner;
class WorkspaceSwitchBanner;
class WorkspaceSwitcher;

// The content of the activity window "Tallyvane": a toolbar row (the calendar's own, with the
// workspace switcher as its accessory, or the placeholder's), the switch banner and the
// timer-elsewhere banner under it, then either the day calendar with its notice bar or a
// placeholder that sends the user to sign in or to set up Auto Track.
class CompanionView : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize minimumContentSize{860, 570};

  struct Actions {
    // Presents the settings sheet.
    std::function<void()> openSettings;
    // The placeholder's button, after the postponement is cleared: hides this window and opens
    // onboarding.
    std::function<void()> openOnboarding;
    // Opens the service's web application.
    std::function<void()> manageWorkspaces;
    // The notice's "Open Settings", after the controller checked access again: Linux has no
    // settings page for screen access, so it hides this window and opens the onboarding's screen
    // step, where the user gives it (X11) or learns what would (Wayland).
    std::function<void()> explainScreenAccess;
  };

  // `calendar` (taken over, with its toolbar) is shown while signed in with setup complete.
  CompanionView(CompanionSource& source, const AppearancePreference& preference, rt::Executor& executor,
                Actions actions, ActivityCalendarView* calendar, QWidget* parent = nullptr);
  ~CompanionView() override;

  // Objects the calendar needs: `over` goes before the calendar widget, `under` (in reverse order)
  // after it, so nothing outlives what it refers to.
  void adoptCalendarParts(std::unique_ptr<QObject> over, std::vector<std::unique_ptr<QObject>> under);

  bool showsCalendar() const;
  WorkspaceSwitchBanner& switchBanner() const { return *switchBanner_; }
  BannerTransition& switchBannerTransition() const { return *switchTransition_; }
  CalendarToolbar& calendarToolbar() const;
  TimerElsewhereBanner& timerBanner() const { return *timerBanner_; }
  BannerFrame& noticeBar() const { return *noticeBar_; }
  QLabel& noticeMessage() const { return *noticeMessage_; }
  QPushButton& noticeButton() const { return *noticeButton_; }
  WorkspaceSwitcher& calendarSwitcher() const { return *calendarSwitcher_; }
  WorkspaceSwitcher& placeholderSwitcher() const { return *placeholderSwitcher_; }
  QLabel& placeholderTitle() const { return *placeholderTitle_; }
  QPushButton& placeholderButton() const { return *placeholderButton_; }

 private:
  WorkspaceSwitcher* makeSwitcher(QWidget* parent);
  QWidget* placeholderToolbar();
  void refresh();
  void applyAppearance();

  CompanionSource& source_;
  const AppearancePreference& preference_;
  Actions actions_;
  std::optional<ActivityNoticeBar> shownBar_;
  WorkspaceSwitchBanner* switchBanner_;
  BannerTransition* switchTransition_;
  TimerElsewhereBanner* timerBanner_;
  QStackedWidget* toolbars_;
  BannerFrame* calendarToolbar_;
  BannerFrame* placeholderToolbar_;
  QStackedWidget* main_;
  QWidget* calendarArea_;
  QWidget* placeholder_;
  BannerFrame* noticeBar_;
  ActivitySymbol* noticeSymbol_;
  QLabel* noticeMessage_;
  QPushButton* noticeButton_;
  WorkspaceSwitcher* calendarSwitcher_ = nullptr;
  WorkspaceSwitcher* placeholderSwitcher_ = nullptr;
  QLabel* placeholderTitle_;
  QPushButton* placeholderButton_;
  QPushButton* placeholderSettings_;
  std::unique_ptr<SwitchNoticeExpiry> expiry_;
  ActivityCalendarView* calendar_;
  std::unique_ptr<QObject> overCalendar_;
  std::vector<std::unique_ptr<QObject>> underCalendar_;
};

}  // namespace tallyvane
