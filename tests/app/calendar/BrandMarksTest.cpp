#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QImage>
#include <QPainter>

#include "app/style/ActivityAppearance.h"
#include "app/style/BrandLockup.h"
#include "app/style/SundialMark.h"
#include "app/style/ToolbarFlexibleSpace.h"

namespace tallyvane {
namespace {

QImage mark(const QColor& dial, const QColor& ground) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(ground);
  QPainter painter(&image);
  SundialMark::paint(painter, QRectF(0, 0, 32, 32), dial, ActivityAppearance::accent());
  return image;
}

TEST(BrandMarksTest, TheSundialDrawsItsGridAt32PixelsInEitherScheme) {
  for (const auto& [dial, ground] : {std::pair{QColor(0x18, 0x18, 0x16), QColor(Qt::white)},
                                     std::pair{QColor(Qt::white), QColor(0x18, 0x18, 0x16)}}) {
    const QImage image = mark(dial, ground);
    SCOPED_TRACE(dial.name().toStdString());
    // The dial's ring: its leading, trailing and lowest points on the 32-unit grid.
    EXPECT_EQ(image.pixelColor(2, 18).rgb(), dial.rgb());
    EXPECT_EQ(image.pixelColor(27, 18).rgb(), dial.rgb());
    EXPECT_EQ(image.pixelColor(15, 29).rgb(), dial.rgb());
    // Inside the ring, below the gnomon's foot, the ground shows: the dial is not filled.
    EXPECT_EQ(image.pixelColor(10, 24).rgb(), ground.rgb());
    // The gnomon is the brand accent, near its tip above the dial and at its middle.
    EXPECT_EQ(image.pixelColor(23, 3).rgb(), ActivityAppearance::accent().rgb());
    EXPECT_EQ(image.pixelColor(21, 11).rgb(), ActivityAppearance::accent().rgb());
    // Nothing beside the tip above the dial, nothing past the dial.
    EXPECT_EQ(image.pixelColor(10, 2).rgb(), ground.rgb());
    EXPECT_EQ(image.pixelColor(30, 18).rgb(), ground.rgb());
  }
}

TEST(BrandMarksTest, TheLockupIsOneElementThatKeepsItsWidth) {
  QWidget toolbar;
  auto* row = new QHBoxLayout(&toolbar);
  auto* lockup = new BrandLockup;
  auto* after = new QWidget;
  after->setFixedWidth(30);
  row->addWidget(lockup);
  row->addWidget(new ToolbarFlexibleSpace);
  row->addWidget(after);
  toolbar.resize(120, 40);
  toolbar.setAttribute(Qt::WA_DontShowOnScreen);
  toolbar.show();
  EXPECT_EQ(lockup->accessibleName(), "Tallyvane");
  EXPECT_TRUE(lockup->children().isEmpty()) << "a screen reader meets one element";
  EXPECT_EQ(lockup->width(), lockup->sizeHint().width()) << "never compressed";
  toolbar.resize(600, 40);
  EXPECT_EQ(after->geometry().right(), toolbar.width() - row->contentsMargins().right() - 1)
      << "the space pushes later items to the end";
  EXPECT_EQ(withoutSharedBackground(after), after);
}

}  // namespace
}  // namespace tallyvane
