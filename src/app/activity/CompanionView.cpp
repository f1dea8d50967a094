#include "app/activity/CompanionView.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

#include "app/activity/ActivitySymbol.h"
#include "app/activity/BannerFrame.h"
#include "app/activity/BannerText.h"
#include "app/activity/BannerTransition.h"
#include "app/activity/CompanionSource.h"
#include "app/activity/TimerElsewhereBanner.h"
#include "app/activity/WorkspaceSwitchBanner.h"
#include "app/activity/WorkspaceSwitcher.h"
#include "app/calendar/ActivityCalendarView.h"
#include "app/calendar/CalendarToolbar.h"
#include "app/style/AppearancePreference.h"
#include "app/style/BrandLockup.h"
#include "app/style/SundialMark.h"

namespace tallyvane {

namespace {

// The toolbar's Settings button: a gear, "Settings" as its help and name.
class SettingsButton final : public QPushButton {
 public:
  explicit SettingsButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setFixedSize(28, 26);
    setToolTip(QStringLiteral("Settings"));
    setAccessibleName(QStringLiteral("Settings"));
  }
  QColor color;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    ActivitySymbol::paint(painter, ActivitySymbol::Shape::gear, QRectF(7, 6, 14, 14), color);
  }
};

}  // namespace

CompanionView::CompanionView(CompanionSource& source, const AppearancePreference& preference,
                             rt::Executor& executor, Actions actions, ActivityCalendarView* calendar,
                             QWidget* parent)
    : QWidget(parent),
      source_(source),
      preference_(preference),
      actions_(std::move(actions)),
      calendar_(calendar) {
  setMinimumSize(minimumContentSize);
  setAutoFillBackground(true);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  // The toolbar row stands where the window's tool bar would: the calendar's own (its day
  // navigation, zoom and status, with the switcher and "Settings" at the end) or the placeholder's.
  toolbars_ = new QStackedWidget(this);
  toolbars_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  calendarToolbar_ = new BannerFrame(toolbars_);
  calendarToolbar_->row().setContentsMargins(14, 8, 12, 9);
  CalendarToolbar& tools = calendar_->toolbar();
  calendarSwitcher_ = makeSwitcher(&tools);
  tools.setAccessory(calendarSwitcher_);
  tools.setOpenSettings([this] {
    if (actions_.openSettings)
      actions_.openSettings();
  });
  calendarToolbar_->row().addWidget(&tools);
  tools.show();
  toolbars_->addWidget(calendarToolbar_);
  toolbars_->addWidget(placeholderToolbar());

  switchBanner_ = new WorkspaceSwitchBanner([this] { source_.clearSwitchNotice(); });
  switchTransition_ = new BannerTransition(switchBanner_, preference_, this);
  timerBanner_ = new TimerElsewhereBanner(
      [this] {
        if (const auto model = source_.timerElsewhere())
          source_.goToWorkspace(model->workspace.id);
      },
      [this] { source_.stopTimer(); }, this);
  main_ = new QStackedWidget(this);
  stack->addWidget(toolbars_);
  stack->addWidget(switchTransition_);
  stack->addWidget(timerBanner_);
  stack->addWidget(main_, 1);

  // The calendar area: notice bar, calendar.
  calendarArea_ = new QWidget(main_);
  auto* calendarColumn = new QVBoxLayout(calendarArea_);
  calendarColumn->setContentsMargins(0, 0, 0, 0);
  calendarColumn->setSpacing(0);
  noticeBar_ = new BannerFrame(calendarArea_);
  noticeSymbol_ = new ActivitySymbol(ActivitySymbol::Shape::display, 15, noticeBar_);
  noticeMessage_ = BannerText::label(13, QFont::Normal, noticeBar_);
  noticeMessage_->setWordWrap(true);
  noticeButton_ = new QPushButton(noticeBar_);
  noticeButton_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  connect(noticeButton_, &QPushButton::clicked, this, [this] {
    if (!shownBar_)
      return;
    if (shownBar_->action == ActivityNoticeBar::Action::settings && actions_.openSettings)
      actions_.openSettings();
    else if (shownBar_->action == ActivityNoticeBar::Action::openScreenSettings) {
      source_.requestScreenAccess();
      if (actions_.explainScreenAccess)
        actions_.explainScreenAccess();
    }
  });
  noticeBar_->row().addWidget(noticeSymbol_);
  noticeBar_->row().addWidget(noticeMessage_, 1);
  noticeBar_->row().addWidget(noticeButton_);
  calendarColumn->addWidget(noticeBar_);
  calendar_->setParent(calendarArea_);
  calendarColumn->addWidget(calendar_, 1);
  main_->addWidget(calendarArea_);

  // The placeholder: the mark, a title and one button in the middle.
  placeholder_ = new QWidget(main_);
  auto* middle = new QVBoxLayout(placeholder_);
  middle->setSpacing(16);
  middle->addStretch(1);
  auto* mark = new SundialMark(44, placeholder_);
  middle->addWidget(mark, 0, Qt::AlignHCenter);
  placeholderTitle_ = BannerText::label(17, QFont::DemiBold, placeholder_);
  middle->addWidget(placeholderTitle_, 0, Qt::AlignHCenter);
  placeholderButton_ = new QPushButton(placeholder_);
  placeholderButton_->setMinimumHeight(32);
  placeholderButton_->setMinimumWidth(150);
  connect(placeholderButton_, &QPushButton::clicked, this, [this] {
    source_.resumeAutoTrackSetup();
    if (actions_.openOnboarding)
      actions_.openOnboarding();
  });
  middle->addWidget(placeholderButton_, 0, Qt::AlignHCenter);
  middle->addStretch(1);
  main_->addWidget(placeholder_);

  connect(&source_, &CompanionSource::changed, this, &CompanionView::refresh);
  connect(&preference_, &AppearancePreference::changed, this, &CompanionView::applyAppearance);
  expiry_ = std::make_unique<SwitchNoticeExpiry>(
      executor, [this] { return source_.switchNotice(); }, [this] { source_.clearSwitchNotice(); });
  applyAppearance();
  refresh();
}

CompanionView::~CompanionView() {
  overCalendar_.reset();
  // The calendar takes its toolbar, and the switcher in it, along.
  delete calendar_;
  while (!underCalendar_.empty())
    underCalendar_.pop_back();
}

void CompanionView::adoptCalendarParts(std::unique_ptr<QObject> over,
                                       std::vector<std::unique_ptr<QObject>> under) {
  overCalendar_ = std::move(over);
  underCalendar_ = std::move(under);
}

CalendarToolbar& CompanionView::calendarToolbar() const {
  return calendar_->toolbar();
}

WorkspaceSwitcher* CompanionView::makeSwitcher(QWidget* parent) {
  return new WorkspaceSwitcher(
      preference_, [this](const std::string& id) { source_.goToWorkspace(id); },
      [this] {
        if (actions_.manageWorkspaces)
          actions_.manageWorkspaces();
      },
      parent);
}

QWidget* CompanionView::placeholderToolbar() {
  placeholderToolbar_ = new BannerFrame(toolbars_);
  placeholderToolbar_->row().setContentsMargins(14, 8, 12, 9);
  placeholderToolbar_->row().addWidget(new BrandLockup(placeholderToolbar_));
  placeholderToolbar_->row().addStretch(1);
  placeholderSwitcher_ = makeSwitcher(placeholderToolbar_);
  placeholderToolbar_->row().addWidget(placeholderSwitcher_);
  placeholderSettings_ = new SettingsButton(placeholderToolbar_);
  connect(placeholderSettings_, &QPushButton::clicked, this, [this] {
    if (actions_.openSettings)
      actions_.openSettings();
  });
  placeholderToolbar_->row().addWidget(placeholderSettings_);
  return placeholderToolbar_;
}

bool CompanionView::showsCalendar() const {
  return main_->currentWidget() == calendarArea_;
}

void CompanionView::refresh() {
  const bool connected = source_.connected();
  const bool calendar = connected && source_.setupComplete();
  main_->setCurrentWidget(calendar ? calendarArea_ : placeholder_);
  toolbars_->setCurrentWidget(calendar ? calendarToolbar_ : placeholderToolbar_);

  // A banner on its way out keeps the notice it showed.
  if (const auto notice = source_.switchNotice()) {
    if (!switchTransition_->revealed() || !(switchBanner_->notice() == *notice))
      switchBanner_->setNotice(*notice);
    switchTransition_->reveal();
  } else {
    switchTransition_->conceal();
  }
  if (const auto elsewhere = source_.timerElsewhere()) {
    timerBanner_->setModel(*elsewhere);
    timerBanner_->show();
  } else {
    timerBanner_->hide();
  }

  shownBar_ = ActivityNoticeBar::choose(source_.ready(), source_.screenPermission(), source_.error());
  noticeBar_->setVisible(shownBar_.has_value());
  if (shownBar_) {
    noticeSymbol_->setShape(shownBar_->symbol == ActivityNoticeBar::Symbol::error
                                ? ActivitySymbol::Shape::alertCircle
                                : ActivitySymbol::Shape::display);
    noticeMessage_->setText(QString::fromStdString(shownBar_->message));
    noticeButton_->setVisible(shownBar_->action != ActivityNoticeBar::Action::none);
    noticeButton_->setText(shownBar_->action == ActivityNoticeBar::Action::settings
                               ? QStringLiteral("Settings")
                               : QStringLiteral("Open Settings"));
    noticeButton_->setMinimumWidth(noticeButton_->sizeHint().width());
  }

  const WorkspaceChoices choices = source_.choices();
  for (WorkspaceSwitcher* switcher : {calendarSwitcher_, placeholderSwitcher_}) {
    switcher->setChoices(choices);
    switcher->setSwitchCount(source_.switchCount());
  }
  placeholderSwitcher_->setVisible(connected);
  placeholderTitle_->setText(connected ? QStringLiteral("Auto Track is off")
                                       : QStringLiteral("Sign in to Tallyvane"));
  placeholderButton_->setText(connected ? QStringLiteral("Set Up Auto Track\u2026")
                                        : QStringLiteral("Sign In\u2026"));
  expiry_->noticeChanged();
}

void CompanionView::applyAppearance() {
  const ActivityAppearance appearance = preference_.appearance(palette());
  QPalette ground = palette();
  ground.setColor(QPalette::Window, appearance.background);
  setPalette(ground);
  switchBanner_->setAppearance(appearance);
  timerBanner_->setAppearance(appearance);
  noticeBar_->setColors(appearance.softSurface, appearance.line);
  noticeSymbol_->setColor(appearance.muted);
  BannerText::color(*noticeMessage_, appearance.ink);
  BannerText::color(*placeholderTitle_, appearance.ink);
  for (BannerFrame* bar : {calendarToolbar_, placeholderToolbar_})
    bar->setColors(appearance.background, appearance.line);
  static_cast<SettingsButton*>(placeholderSettings_)->color = appearance.muted;
  placeholderSettings_->update();
}

}  // namespace tallyvane
