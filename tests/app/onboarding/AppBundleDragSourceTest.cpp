#include "app/onboarding/AppBundleDragSource.h"

#include <gtest/gtest.h>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

#include <memory>

namespace tallyvane {
namespace {

const QUrl entry = QUrl::fromLocalFile("/home/user/.local/share/applications/app.tallyvane.activity.desktop");

// A window of the application that would take any dropped address.
class DropTarget final : public QWidget {
 public:
  DropTarget() { setAcceptDrops(true); }
  int entered = 0;
  int pressed = 0;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    ++entered;
    event->acceptProposedAction();
  }
  void mousePressEvent(QMouseEvent*) override { ++pressed; }
};

bool accepted(QWidget& target, const QMimeData& data) {
  QDragEnterEvent event(QPoint(1, 1), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &event);
  return event.isAccepted();
}

TEST(AppBundleDragSourceTest, ExplainsTheDragOnlyWhereAListTakesIt) {
  const AppBundleDragSource explained(entry, AppBundleDragSource::DragTexts::shown);
  EXPECT_EQ(explained.toolTip(), "Drag into the Screen Recording list if Tallyvane is missing.");
  EXPECT_EQ(explained.accessibleName(),
            "Tallyvane. Drag into the Screen Recording list in Settings if it is missing.");
  const AppBundleDragSource plain(entry, AppBundleDragSource::DragTexts::hidden);
  EXPECT_TRUE(plain.toolTip().isEmpty());
  EXPECT_EQ(plain.accessibleName(), "Tallyvane");
}

TEST(AppBundleDragSourceTest, OffersTheDesktopEntryAndTheApplicationRefusesIt) {
  AppBundleDragSource source(entry, AppBundleDragSource::DragTexts::hidden);
  const std::unique_ptr<QMimeData> offered(source.makeMimeData());
  ASSERT_EQ(offered->urls().size(), 1);
  EXPECT_EQ(offered->urls().front(), entry);
  EXPECT_TRUE(offered->urls().front().isLocalFile());

  DropTarget target;
  EXPECT_FALSE(accepted(target, *offered));
  EXPECT_EQ(target.entered, 0);
  // The same address from elsewhere still reaches the window.
  QMimeData foreign;
  foreign.setUrls({entry});
  EXPECT_TRUE(accepted(target, foreign));
  EXPECT_EQ(target.entered, 1);
}

TEST(AppBundleDragSourceTest, APressWithoutMovingGoesNowhere) {
  DropTarget parent;
  auto* source = new AppBundleDragSource(entry, AppBundleDragSource::DragTexts::hidden, &parent);
  source->setFixedSize(72, 72);
  parent.show();
  QTest::mouseClick(source, Qt::LeftButton, Qt::NoModifier, QPoint(36, 36));
  EXPECT_EQ(parent.pressed, 0);
}

}  // namespace
}  // namespace tallyvane
