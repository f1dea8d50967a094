#include "app/shell/SettingsSheetMaker.h"

#include <QUrl>

#include "app/autotrack/ActivityController.h"
#include "app/settings/ActivitySettingsModel.h"
#include "app/settings/SettingsSheet.h"
#include "app/shell/ShellSheetPreferences.h"
#include "app/strip/MenuBarLayoutBinding.h"
#include "app/system/DesktopApplicationIndex.h"
#include "app/system/UrlOpener.h"
#include "app/timers/TimerController.h"
#include "app/tray/ApplicationTray.h"

namespace tallyvane {

SettingsSheetMaker::SettingsSheetMaker(ActivityController& activity, TimerController& timers,
                                       rt::Executor& executor, rt::BlockingPool* files, UrlOpener* opener,
                                       const AppearancePreference& appearance)
    : activity_(activity),
      timers_(timers),
      executor_(executor),
      files_(files),
      opener_(opener),
      appearance_(appearance) {
  model_ = std::make_unique<ActivitySettingsModel>(activity_);
  TimerController* source = &timers_;
  strip_ = std::make_unique<MenuBarLayoutBinding>(
      [source] { return source->layout(); },
      [source](const MenuBarLayout& layout) { source->setLayout(layout); },
      [source] { return source->menuBarValues(source->clock()); });
  MenuBarLayoutBinding* strip = strip_.get();
  for (auto signal : {&TimerController::layoutChanged, &TimerController::clockChanged,
                      &TimerController::todayChanged, &TimerController::availabilityChanged}) {
    QObject::connect(source, signal, strip, &MenuBarLayoutBinding::changed);
  }
}

SettingsSheetMaker::~SettingsSheetMaker() = default;

SettingsSheet* SettingsSheetMaker::make(QWidget& window, const SettingsSheetShell& shell) {
  auto* preferences = new ShellSheetPreferences(*shell.dock, timers_);
  UrlOpener* opener = opener_;
  auto* sheet = new SettingsSheet(
      SettingsSheet::Services{
          .model = *model_,
          .preferences = *preferences,
          .strip = *strip_,
          .executor = executor_,
          .build = BuildInformation::application(),
          .webAppURL =
              QUrl(QString::fromStdString(ApplicationTray::webAddress(activity_.client().baseURL()))),
          .signIn = shell.signIn,
          .openUrl =
              [opener](const QUrl& url) {
                if (opener)
                  opener->open(url);
              },
          // Read afresh at each showing: an application installed meanwhile is offered.
          .applications =
              [] {
                return std::make_shared<const DesktopApplicationIndex>(
                    DesktopApplicationIndex::fromEnvironment());
              },
          .applicationsPool = files_,
          .chooseApplication = {},
          .appearance = &appearance_,
          .updater = shell.updater,
          .checkForUpdates = shell.checkForUpdates,
      },
      &window);
  preferences->setParent(sheet);
  return sheet;
}

}  // namespace tallyvane
