// The smallest Qt tray program worth comparing with: one tray icon drawn at start with a one-row
// menu, and nothing else. bench/tray-idle/run measures it beside the application.
#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  QPixmap picture(22, 22);
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x33, 0x66, 0xff));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 18, 18);
  }

  QMenu menu;
  menu.addAction(QStringLiteral("Quit"), &application, &QApplication::quit);
  const QIcon icon(picture);
  QSystemTrayIcon tray(icon);
  tray.setToolTip(QStringLiteral("Minimal tray"));
  tray.setContextMenu(&menu);
  tray.show();
  return QApplication::exec();
}
