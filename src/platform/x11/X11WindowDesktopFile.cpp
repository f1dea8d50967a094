#include "platform/x11/X11WindowDesktopFile.h"

#include "platform/x11/XcbReply.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace tallyvane {

namespace {

xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 == nullptr ? nullptr : x11->connection();
}

void label(xcb_connection_t* connection, xcb_window_t window, const QByteArray& name) {
  const xcb_atom_t property = internAtom(connection, "_KDE_NET_WM_DESKTOP_FILE");
  const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
  if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
    return;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, utf8, 8,
                      static_cast<std::uint32_t>(name.size()), name.constData());
  xcb_flush(connection);
}

}  // namespace

X11WindowDesktopFile::X11WindowDesktopFile(QString desktopFileName, QObject* parent)
    : QObject(parent), desktopFileName_(std::move(desktopFileName)) {
  if (qGuiApp == nullptr || x11Connection() == nullptr)
    return;
  qGuiApp->installEventFilter(this);
  // Windows made before this watch.
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->handle() != nullptr)
      label(x11Connection(), static_cast<xcb_window_t>(window->winId()), desktopFileName_.toUtf8());
  }
}

bool X11WindowDesktopFile::eventFilter(QObject* watched, QEvent* event) {
  // Labelled as soon as the native window exists, before it is mapped, so the window manager and
  // every watcher see the name from its first appearance on.
  if (event->type() == QEvent::PlatformSurface && watched->isWindowType() &&
      static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
          QPlatformSurfaceEvent::SurfaceCreated) {
    auto* window = static_cast<QWindow*>(watched);
    if (window->parent() == nullptr) {
      if (xcb_connection_t* connection = x11Connection())
        label(connection, static_cast<xcb_window_t>(window->winId()), desktopFileName_.toUtf8());
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tallyvane
