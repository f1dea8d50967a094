#include "app/shell/ShellCommands.h"

#include <QWidget>
#include <utility>

namespace tallyvane {

namespace {

void wire(QAction& action, std::function<void()> run) {
  action.setShortcutContext(Qt::ApplicationShortcut);
  QObject::connect(&action, &QAction::triggered, &action, [run = std::move(run)] {
    if (run)
      run();
  });
}

}  // namespace

ShellCommands::ShellCommands(Actions actions, bool updatesEnabled, QObject* parent)
    : QObject(parent),
      settings_(QStringLiteral("Settings\u2026")),
      quit_(QStringLiteral("Quit Tallyvane")),
      startNewTimer_(QStringLiteral("Start New Timer\u2026")),
      checkForUpdates_(QStringLiteral("Check for Updates\u2026")) {
  settings_.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
  settings_.setMenuRole(QAction::PreferencesRole);
  quit_.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit_.setMenuRole(QAction::QuitRole);
  startNewTimer_.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  checkForUpdates_.setVisible(updatesEnabled);
  checkForUpdates_.setEnabled(updatesEnabled);
  wire(settings_, std::move(actions.showSettings));
  wire(quit_, std::move(actions.quit));
  wire(startNewTimer_, std::move(actions.startNewTimer));
  wire(checkForUpdates_, std::move(actions.checkForUpdates));
}

void ShellCommands::attachTo(QWidget& window) {
  window.addAction(&settings_);
  window.addAction(&quit_);
  window.addAction(&startNewTimer_);
  if (checkForUpdates_.isVisible())
    window.addAction(&checkForUpdates_);
}

}  // namespace tallyvane
