#pragma once

#include <QObject>
#include <QString>

namespace tallyvane {

// Makes every top-level window of this process carry the application's desktop-file name in
// _KDE_NET_WM_DESKTOP_FILE, as Qt does not on X11, so that anything telling applications apart by
// their windows (a taskbar, this application's own screen capture) knows them as this
// application's windows rather than by their WM_CLASS. Watches the application's windows as they
// are created; does nothing outside an X11 session.
class X11WindowDesktopFile : public QObject {
  Q_OBJECT

 public:
  // `desktopFileName` is the desktop entry's name without ".desktop".
  explicit X11WindowDesktopFile(QString desktopFileName, QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString desktopFileName_;
};

}  // namespace tallyvane
