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
#include "app/activity/CompanionSource.h"
#include "app/activity/TimerElsewhereBanner.h"
#include "app/activity/WorkspaceSwitchBanner.h"
#include "app/activity/WorkspaceSwitcher.h"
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
                             rt::Executor& executor, Actions actions, QWidget* calendar, QWidget* parent)
    : QWidget(parent), source_(source), preference_(preference), actions_(std::move(actions)) {
  setMinimumSize(minimumContentSize);
  setAutoFillBackground(true);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  switchBanner_ = new WorkspaceSwitchBanner([this] { source_.clearSwitchNotice(); }, this);
  timerBanner_ = new TimerElsewhereBanner(
      [this] {
        if (const auto model = source_.timerElsewhere())
          source_.goToWorkspace(model->workspace.id);
      },
      [this] { source_.stopTimer(); }, this);
  main_ = new QStackedWidget(this);
  stack->addWidget(switchBanner_);
  stack->addWidget(timerBanner_);
  stack->addWidget(main_, 1);

  // The calendar area: toolbar, notice bar, calendar.
  calendarArea_ = new QWidget(main_);
  auto* calendarColumn = new QVBoxLayout(calendarArea_);
  calendarColumn->setContentsMargins(0, 0, 0, 0);
  calendarColumn->setSpacing(0);
  calendarColumn->addWidget(toolbar(calendarSwitcher_));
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
    else if (shownBar_->action == ActivityNoticeBar::Action::openScreenSettings)
      source_.requestScreenAccess();
  });
  noticeBar_->row().addWidget(noticeSymbol_);
  noticeBar_->row().addWidget(noticeMessage_, 1);
  noticeBar_->row().addWidget(noticeButton_);
  calendarColumn->addWidget(noticeBar_);
  if (!calendar) {
    calendar = new QWidget(calendarArea_);
  }
  calendar->setParent(calendarArea_);
  calendar_ = calendar;
  calendarColumn->addWidget(calendar, 1);
  main_->addWidget(calendarArea_);

  // The placeholder: toolbar, then the mark, a title and one button in the middle.
  placeholder_ = new QWidget(main_);
  auto* placeholderColumn = new QVBoxLayout(placeholder_);
  placeholderColumn->setContentsMargins(0, 0, 0, 0);
  placeholderColumn->setSpacing(0);
  placeholderColumn->addWidget(toolbar(placeholderSwitcher_));
  auto* middle = new QVBoxLayout;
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
  placeholderColumn->addLayout(middle, 1);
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
  delete calendar_;
  while (!underCalendar_.empty())
    underCalendar_.pop_back();
}

void CompanionView::adoptCalendarParts(std::unique_ptr<QObject> over,
                                       std::vector<std::unique_ptr<QObject>> under) {
  overCalendar_ = std::move(over);
  underCalendar_ = std::move(under);
}

QWidget* CompanionView::toolbar(WorkspaceSwitcher*& switcher) {
  auto* bar = new BannerFrame(this);
  bar->row().setContentsMargins(14, 8, 12, 9);
  bar->row().addWidget(new BrandLockup(bar));
  bar->row().addStretch(1);
  switcher = new WorkspaceSwitcher(
      preference_, [this](const std::string& id) { source_.goToWorkspace(id); },
      [this] {
        if (actions_.manageWorkspaces)
          actions_.manageWorkspaces();
      },
      bar);
  bar->row().addWidget(switcher);
  auto* settings = new SettingsButton(bar);
  connect(settings, &QPushButton::clicked, this, [this] {
    if (actions_.openSettings)
      actions_.openSettings();
  });
  bar->row().addWidget(settings);
  toolbars_.push_back(bar);
  settingsButtons_.push_back(settings);
  return bar;
}

bool CompanionView::showsCalendar() const {
  return main_->currentWidget() == calendarArea_;
}

void CompanionView::refresh() {
  const bool connected = source_.connected();
  const bool calendar = connected && source_.setupComplete();
  main_->setCurrentWidget(calendar ? calendarArea_ : placeholder_);

  if (const auto notice = source_.switchNotice()) {
    if (!switchBanner_->isVisibleTo(this) || !(switchBanner_->notice() == *notice))
      switchBanner_->setNotice(*notice);
    switchBanner_->show();
  } else {
    switchBanner_->hide();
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
  for (BannerFrame* bar : toolbars_)
    bar->setColors(appearance.background, appearance.line);
  for (QPushButton* settings : settingsButtons_) {
    static_cast<SettingsButton*>(settings)->color = appearance.muted;
    settings->update();
  }
}

}  // namespace tallyvane
