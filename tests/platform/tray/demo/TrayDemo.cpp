// Shows the tray item with a running timer for a while, for looking at it in a real panel:
//   tallyvane-tray-demo SECONDS [--strip-icon]
#include <QApplication>
#include <QDBusConnection>
#include <QTimer>

#include "app/tray/CompanionMenu.h"
#include "app/tray/TrayLabel.h"
#include "app/tray/TrayPresence.h"
#include "platform/dbus/StatusNotifierItem.h"

using namespace tallyvane;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const bool stripIcon = argc > 2 && QByteArray(argv[2]) == "--strip-icon";

  RunningTimer timer;
  timer.projectName = "R&D_<b>x</b>";
  timer.clientName = "Studio";
  const Date start = Date::now() - 3725;
  TimerMenuState timers;
  timers.availability = TimerMenuState::Availability::ready;
  timers.timer = timer;
  timers.elapsedSeconds = 3725;
  timers.todaySeconds = 3 * 3600 + 600;
  ActivityMenuState activity;
  activity.connected = true;
  activity.recording = true;
  activity.setupComplete = true;

  StatusNotifierItem item(QDBusConnection::sessionBus());
  TrayPresence presence(item, [&] { return CompanionMenu::make(activity, timers, {}, {}); });
  TrayLabel label(
      [&] {
        TrayLabelState s;
        s.minuteClock = Date::now();
        s.secondsClock = Date::now();
        s.layout = MenuBarLayout({MenuBarItem::project, MenuBarItem::elapsed}, {});
        s.running = true;
        s.valuesAt = [timer, start](Date at) {
          MenuBarValues v;
          v.timer = timer;
          v.showsSeconds = true;
          v.elapsedSeconds = MenuBarValues::elapsedBetween(start, at);
          return v;
        };
        return s;
      },
      stripIcon);
  QObject::connect(&label, &TrayLabel::pictureChanged, &presence, &TrayPresence::setPicture);
  label.refresh();
  // The application redraws on its seconds clock; the demo on a timer of its own.
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &label, &TrayLabel::refresh);
  tick.start(1000);
  QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
  return app.exec();
}
