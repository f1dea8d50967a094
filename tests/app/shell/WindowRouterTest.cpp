#include "app/shell/WindowRouter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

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

// A centred window its factory sized opens at that size where the screen's free area has room for
// it, frame and all, and fitted into that area where not; one left unsized takes its content's size.
TEST(WindowRouterTest, ACentredWindowKeepsTheSizeItWasMadeWithUpToTheScreensFreeArea) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize content(240, 160);
  const struct {
    const char* name;
    std::optional<QSize> made;
    std::optional<QSize> opened;  // none: its frame fills the free area
  } cases[] = {
      {"made smaller than the screen", screen.size() - QSize(100, 80), screen.size() - QSize(100, 80)},
      {"made larger than the screen", screen.size() + QSize(300, 200), std::nullopt},
      {"not sized", std::nullopt, content},
  };
  for (const auto& c : cases) {
    WindowRouter router;
    router.registerFactory(
        WindowRouter::activityId,
        [&c, content]() -> QWidget* {
          auto* window = new QWidget;
          auto* layout = new QVBoxLayout(window);
          layout->setContentsMargins(0, 0, 0, 0);
          auto* inside = new QWidget(window);
          inside->setMinimumSize(content);
          layout->addWidget(inside);
          window->setMinimumSize(content);
          if (c.made)
            window->resize(*c.made);
          return window;
        },
        WindowRouter::Placement::centred);
    QWidget* window = router.open(WindowRouter::activityId);
    ASSERT_NE(window, nullptr) << c.name;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << c.name;
    QCoreApplication::processEvents();
    const QRect frame = window->frameGeometry();
    if (c.opened)
      EXPECT_EQ(window->size(), *c.opened) << c.name << ": " << window->width() << "x" << window->height();
    else
      EXPECT_EQ(frame.size(), screen.size()) << c.name << ": " << frame.width() << "x" << frame.height();
    EXPECT_TRUE(screen.contains(frame))
        << c.name << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  }
}

}  // namespace
}  // namespace tallyvane
