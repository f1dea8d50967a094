#include "app/shell/WindowRouter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace tallyvane {

namespace {

void centre(QWidget& window) {
  // A window its factory sized keeps that size; the others take the size their content asks for.
  if (!window.testAttribute(Qt::WA_Resized))
    window.adjustSize();
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return;
  const QRect available = screen->availableGeometry();
  // Never larger than the screen leaves room for, though not under the window's own minimum.
  const QSize size = window.size().boundedTo(available.size()).expandedTo(window.minimumSize());
  window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available));
}

// Once the desktop has framed a centred window: a frame that leaves the screen's free area (a title
// bar under a panel) gives up what it needs of the window's size, down to the window's minimum, and
// the framed window is centred again.
void fitFrame(QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen)
    return;
  const QRect available = screen->availableGeometry();
  const QRect frame = window.frameGeometry();
  if (available.contains(frame))
    return;
  const QSize margins = frame.size() - window.size();
  const QSize size = window.size().boundedTo(available.size() - margins).expandedTo(window.minimumSize());
  const QRect framed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size + margins, available);
  window.setGeometry(QRect(framed.topLeft() + (window.geometry().topLeft() - frame.topLeft()), size));
}

void bringForward(QWidget& window) {
  if (window.isMinimized())
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

WindowRouter::~WindowRouter() {
  destroyAll();
}

void WindowRouter::destroyAll() {
  mainThread_.check();
  const auto windows = std::exchange(windows_, {});
  for (const auto& window : windows)
    delete window.data();
}

void WindowRouter::registerFactory(const QString& id, Factory factory, Placement placement) {
  mainThread_.check();
  factories_.insert(id, Entry{std::move(factory), placement});
}

QWidget* WindowRouter::open(const QString& id) {
  mainThread_.check();
  QWidget* window = this->window(id);
  bool centred = false;
  if (!window) {
    const auto entry = factories_.constFind(id);
    if (entry == factories_.constEnd() || !entry->factory)
      return nullptr;
    window = entry->factory();
    if (!window)
      return nullptr;
    window->setObjectName(id);
    windows_.insert(id, window);
    window->installEventFilter(this);
    Q_EMIT windowCreated(id, window);
    centred = entry->placement == Placement::centred;
    if (centred)
      centre(*window);
  }
  bringForward(*window);
  if (centred)
    fitOnceFramed(*window);
  recent_.removeAll(id);
  recent_.append(id);
  return window;
}

void WindowRouter::close(const QString& id) {
  mainThread_.check();
  if (QWidget* window = this->window(id))
    window->close();
}

QWidget* WindowRouter::window(const QString& id) const {
  mainThread_.check();
  return windows_.value(id).data();
}

bool WindowRouter::hasVisibleWindows() const {
  mainThread_.check();
  for (const auto& window : windows_) {
    if (window && (window->isVisible() || window->isMinimized()))
      return true;
  }
  return false;
}

bool WindowRouter::hasWindowOnScreen() const {
  mainThread_.check();
  for (const auto& window : windows_) {
    if (window && window->isVisible() && !window->isMinimized())
      return true;
  }
  return false;
}

bool WindowRouter::bringShownForward() {
  mainThread_.check();
  QWidget* last = nullptr;
  for (const QString& id : std::as_const(recent_)) {
    QWidget* shown = window(id);
    if (!shown || !(shown->isVisible() || shown->isMinimized()))
      continue;
    if (shown->isMinimized())
      shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
    shown->raise();
    last = shown;
  }
  if (!last)
    return false;
  bringForward(*last);
  return true;
}

void WindowRouter::fitOnceFramed(QWidget& window) {
  QWindow* handle = window.windowHandle();
  if (!handle)
    return;
  if (handle->isExposed()) {
    fitFrame(window);
    return;
  }
  handle->installEventFilter(this);
  framing_.emplace_back(handle, &window);
}

bool WindowRouter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose) {
    const auto waiting = std::find_if(framing_.begin(), framing_.end(),
                                      [watched](const auto& each) { return each.first == watched; });
    if (waiting != framing_.end() && waiting->first->isExposed()) {
      const QPointer<QWidget> shown = waiting->second;
      waiting->first->removeEventFilter(this);
      framing_.erase(waiting);
      if (shown)
        fitFrame(*shown);
    }
  }
  if (event->type() == QEvent::WindowActivate) {
    const QString id = watched->objectName();
    if (windows_.value(id).data() == watched) {
      recent_.removeAll(id);
      recent_.append(id);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tallyvane
