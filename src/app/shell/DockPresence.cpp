#include "app/shell/DockPresence.h"

#include <QEvent>
#include <QGuiApplication>
#include <utility>

namespace tallyvane {

DockPresence::DockPresence(Preferences preferences, TaskbarPresence& taskbar,
                           std::function<bool()> trayHostRunning, QObject* parent)
    : QObject(parent),
      preferences_(std::move(preferences)),
      taskbar_(taskbar),
      trayHostRunning_(std::move(trayHostRunning)),
      showsInDock_(storedValue(Settings::showInDock)),
      showsInMenuBar_(storedValue(Settings::showInMenuBar)) {
  settle_.setSingleShot(true);
  settle_.setTimerType(Qt::PreciseTimer);
  settle_.setInterval(settleDelay);
  connect(&settle_, &QTimer::timeout, this, &DockPresence::update);
}

DockPresence::~DockPresence() {
  if (window_)
    window_->removeEventFilter(this);
}

bool DockPresence::storedValue(const Setting<bool>& setting) const {
  if (!preferences_.read)
    return setting.fallback;
  return preferences_.read(QString::fromUtf8(setting.key)).value_or(setting.fallback);
}

void DockPresence::setShowsInDock(bool value) {
  mainThread_.check();
  showsInDock_ = value;
  if (preferences_.write)
    preferences_.write(showInDockKey, value);
  Q_EMIT showsInDockChanged(value);
  scheduleUpdate();
}

void DockPresence::setShowsInMenuBar(bool value) {
  mainThread_.check();
  showsInMenuBar_ = value;
  if (storedValue(Settings::showInMenuBar) != value && preferences_.write)
    preferences_.write(showInMenuBarKey, value);
  Q_EMIT showsInMenuBarChanged(value);
  scheduleUpdate();
}

void DockPresence::followStoredPreferences() {
  mainThread_.check();
  const bool stored = storedValue(Settings::showInMenuBar);
  if (stored != showsInMenuBar_)
    setShowsInMenuBar(stored);
}

void DockPresence::setWindow(QWindow* window) {
  mainThread_.check();
  if (window == window_.data())
    return;
  if (window_)
    window_->removeEventFilter(this);
  window_ = window;
  applied_.reset();
  if (window_)
    window_->installEventFilter(this);
}

void DockPresence::scheduleUpdate() {
  mainThread_.check();
  settle_.start();
}

bool DockPresence::eventFilter(QObject* watched, QEvent* event) {
  // Installed on the activity window alone, so other windows never reach here.
  if (watched == window_.data()) {
    switch (event->type()) {
      case QEvent::FocusIn:
      case QEvent::WindowActivate:
      case QEvent::Expose:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Close:
      case QEvent::WindowStateChange:
        scheduleUpdate();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

bool DockPresence::windowShown() const {
  if (!window_)
    return false;
  return window_->isVisible() || (window_->windowStates() & Qt::WindowMinimized) != 0;
}

DockPresence::Policy DockPresence::wantedPolicy(bool menuBarShown, bool showsInDock, bool windowShown,
                                                bool holdsForLaunch) {
  if (!menuBarShown)
    return Policy::regular;
  return (showsInDock && windowShown && !holdsForLaunch) ? Policy::regular : Policy::accessory;
}

void DockPresence::update() {
  const bool shown = windowShown();
  const bool menuBarShown = showsInMenuBar_ && (!trayHostRunning_ || trayHostRunning_());
  const Policy wanted = wantedPolicy(menuBarShown, showsInDock_, shown, holdsForLaunch_);
  // A window manager may drop the state of a window it withdrew, so a window shown again gets it anew.
  if (window_ && (applied_ != wanted || appliedWhileShown_ != shown)) {
    const bool wasActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    taskbar_.setListed(*window_, wanted == Policy::regular);
    const bool policyChanged = applied_.has_value() && applied_ != wanted;
    applied_ = wanted;
    appliedWhileShown_ = shown;
    if (policyChanged && wasActive && window_->isVisible() &&
        (window_->windowStates() & Qt::WindowMinimized) == 0) {
      window_->requestActivate();
    }
  }
  Q_EMIT updated();
}

}  // namespace tallyvane
