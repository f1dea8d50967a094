#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <utility>
#include <vector>
#include "app/runtime/ThreadChecker.h"

namespace tallyvane {

// The application's windows by id ("activity", "onboarding", "start-timer", "settings"): at most
// one window per id. Opening an id whose window exists brings that window forward (restoring it
// when minimised); otherwise the id's factory makes it. A window that is deleted (closed with
// WA_DeleteOnClose) is made anew the next time. Main thread only.
class WindowRouter : public QObject {
  Q_OBJECT

 public:
  enum class Placement { asMade, centred };
  using Factory = std::function<QWidget*()>;

  static inline const QString activityId = QStringLiteral("activity");
  static inline const QString onboardingId = QStringLiteral("onboarding");
  static inline const QString startTimerId = QStringLiteral("start-timer");
  static inline const QString settingsId = QStringLiteral("settings");

  using QObject::QObject;
  ~WindowRouter() override;

  // A later registration of the same id replaces the factory; an open window stays.
  void registerFactory(const QString& id, Factory factory, Placement placement = Placement::asMade);
  bool hasFactory(const QString& id) const { return factories_.contains(id); }

  // Creates or raises the window of `id` and activates it; none when no factory is registered.
  QWidget* open(const QString& id);
  // Closes the window of `id`, if any.
  void close(const QString& id);
  // The existing window of `id`, shown or not.
  QWidget* window(const QString& id) const;
  // Deletes every window now (before what their contents refer to goes away).
  void destroyAll();
  // Whether any window of the router is visible or minimised.
  bool hasVisibleWindows() const;
  // Whether any window of the router is visible and not minimised.
  bool hasWindowOnScreen() const;
  // Brings every shown window forward (restoring a minimised one) and activates the one the user
  // used last, so a window buried under others' comes back. False when none is shown.
  bool bringShownForward();

 Q_SIGNALS:
  // A window was made by its factory (not when an existing one is raised).
  void windowCreated(const QString& id, QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Where every member is called: the thread that calls first (the main thread).
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  struct Entry {
    Factory factory;
    Placement placement = Placement::asMade;
  };
  // Centred windows shown but not yet framed by the desktop: fitted to the screen once they are.
  void fitOnceFramed(QWidget& window);

  QHash<QString, Entry> factories_;
  std::vector<std::pair<QPointer<QWindow>, QPointer<QWidget>>> framing_;
  QHash<QString, QPointer<QWidget>> windows_;
  // Ids of made windows, the one activated last at the end.
  QStringList recent_;
};

}  // namespace tallyvane
