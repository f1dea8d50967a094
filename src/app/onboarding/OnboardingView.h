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
// screen. It keeps no state of its own beyond whether it was asked to explain screen access:
// every change the model announces draws the current step again from the model's values, and the
// window's height follows the content.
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
  // Draws the step again (the model announces its own changes; the shell calls this when the
  // tray item comes or goes).
  void redraw() { render(); }
  // Shows the screen step even after setup, while screen access is missing, until "Not Now": the
  // activity window's notice leads here, since no settings page grants access on Linux.
  void explainScreenAccess();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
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
};

}  // namespace tallyvane
