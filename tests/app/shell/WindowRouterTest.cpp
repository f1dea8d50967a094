#include "app/shell/WindowRouter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>

namespace tallyvane {
namespace {

struct CountingFactory {
  int made = 0;
  WindowRouter::Factory factory(bool deleteOnClose = false) {
    return [this, deleteOnClose]() -> QWidget* {
      ++made;
      auto* window = new QWidget;
      window->resize(300, 200);
      window->setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
      return window;
    };
  }
};

TEST(WindowRouterTest, OpeningAnIdAgainRaisesItsOneWindowAndRestoresItWhenMinimised) {
  WindowRouter router;
  CountingFactory onboarding;
  CountingFactory startTimer;
  router.registerFactory(WindowRouter::onboardingId, onboarding.factory());
  router.registerFactory(WindowRouter::startTimerId, startTimer.factory());
  QSignalSpy created(&router, &WindowRouter::windowCreated);

  QWidget* first = router.open(WindowRouter::onboardingId);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->objectName(), WindowRouter::onboardingId);

  first->hide();
  EXPECT_EQ(router.open(WindowRouter::onboardingId), first);
  EXPECT_TRUE(first->isVisible());
  first->setWindowState(Qt::WindowMinimized);
  EXPECT_EQ(router.open(WindowRouter::onboardingId), first);
  EXPECT_FALSE(first->isMinimized());

  QWidget* other = router.open(WindowRouter::startTimerId);
  EXPECT_NE(other, first);
  EXPECT_EQ(router.open(WindowRouter::startTimerId), other);

  EXPECT_EQ(onboarding.made, 1);
  EXPECT_EQ(startTimer.made, 1);
  EXPECT_EQ(created.count(), 2);
  EXPECT_EQ(router.window(WindowRouter::onboardingId), first);
}

TEST(WindowRouterTest, AWindowDeletedOnCloseIsMadeAnewNextTime) {
  WindowRouter router;
  CountingFactory onboarding;
  router.registerFactory(WindowRouter::onboardingId, onboarding.factory(/*deleteOnClose=*/true));

  router.open(WindowRouter::onboardingId);
  router.close(WindowRouter::onboardingId);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(router.window(WindowRouter::onboardingId), nullptr);
  EXPECT_FALSE(router.hasVisibleWindows());

  ASSERT_NE(router.open(WindowRouter::onboardingId), nullptr);
  EXPECT_EQ(onboarding.made, 2);
  EXPECT_TRUE(router.hasVisibleWindows());
}

// A minimised window is shown (a second start restores it) but not on screen: a desktop without a
// tray may have no taskbar to find it on either.
TEST(WindowRouterTest, AMinimisedWindowIsShownButNotOnScreen) {
  WindowRouter router;
  CountingFactory onboarding;
  router.registerFactory(WindowRouter::onboardingId, onboarding.factory());
  QWidget* window = router.open(WindowRouter::onboardingId);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(router.hasWindowOnScreen());
  window->showMinimized();
  EXPECT_TRUE(router.hasVisibleWindows());
  EXPECT_FALSE(router.hasWindowOnScreen());
  window->showNormal();
  EXPECT_TRUE(router.hasWindowOnScreen());
  window->hide();
  EXPECT_FALSE(router.hasWindowOnScreen());
}

TEST(WindowRouterTest, AnIdWithoutAFactoryOpensNothing) {
  WindowRouter router;
  EXPECT_EQ(router.open(WindowRouter::activityId), nullptr);
  EXPECT_EQ(router.window(WindowRouter::activityId), nullptr);
  EXPECT_FALSE(router.hasVisibleWindows());
}

TEST(WindowRouterTest, ACentredWindowOpensInTheMiddleOfTheScreen) {
  WindowRouter router;
  CountingFactory onboarding;
  router.registerFactory(WindowRouter::onboardingId, onboarding.factory(), WindowRouter::Placement::centred);
  QWidget* window = router.open(WindowRouter::onboardingId);
  ASSERT_NE(window, nullptr);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 2);
}

}  // namespace
}  // namespace tallyvane
