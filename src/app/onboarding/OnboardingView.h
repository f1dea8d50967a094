#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "app/onboarding/OnboardingContent.h"

namespace tallyvane {

class OnboardingModel;
class OnboardingRouter;

// The onboarding window: signing in, screen access for Auto Track, and the closing "all set"
// screen. It keeps no state of its own beyond whether it was asked to explain screen access: a
// change the model announces draws the current step again
// from the model's values when the step's content changed, and the window's height follows the
// content. The model announces every change of the Auto Track controller, many a second while it
// records, and few of them change the page: an unchanged page keeps its widgets, and a hidden
// window draws nothing until it is shown again.
class OnboardingView final : public QWidget {
 public:
  static constexpr int windowWidth = 420;

  // `site` answers the web site named in the sign-in footnote each time the window is drawn;
  // `desktopEntry` is the installed launcher entry the application icon offers as a drag.
  OnboardingView(OnboardingModel& model, OnboardingRouter& router, std::function<std::string()> site,
                 QUrl desktopEntry, QWidget* parent = nullptr);

  const OnboardingPage& page() const { return page_; }
  // The widgets of the current step (the previous step's are on their way out).
  QWidget* content() const { return content_; }
  // What a button or link of the window does.
  void perform(OnboardingAction action);
  // Shows the screen step even after setup, while screen access is missing, until "Not Now", which
  // closes the window and opens the activity window again: the activity window's notice leads
  // here, since Linux has no settings page for screen access. On X11 the step's own button gives
  // it; opening the step gives nothing.
  void explainScreenAccess();
  // Draws the step again if it changed (the model announces its own changes; the shell calls
  // this when the tray item comes or goes).
  void redraw() { follow(); }
  // How many times the content was built, for tests that count the work of a change.
  int builds() const { return builds_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // A change of the model or the tray: drawn now while shown, else when shown.
  void follow();
  void render();
  QWidget* build(const OnboardingPage& page);

  OnboardingModel& model_;
  OnboardingRouter& router_;
  std::function<std::string()> site_;
  QUrl desktopEntry_;
  OnboardingPage page_;
  std::optional<OnboardingStep> step_;
  bool explainingScreenAccess_ = false;
  QPointer<QWidget> content_;
  // What the model said may have changed while the window was hidden.
  bool stale_ = false;
  // The content must be built again even for the same page (new colours).
  bool rebuild_ = true;
  int builds_ = 0;
};

}  // namespace tallyvane
