#include "app/style/FlowLayout.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

struct Host {
  QWidget widget;
  FlowLayout* layout = new FlowLayout(6, 4, &widget);

  QWidget* add(int width, int height) {
    auto* child = new QWidget(&widget);
    child->setFixedSize(width, height);
    layout->addWidget(child);
    return child;
  }
};

TEST(FlowLayoutTest, WrapsWhenTheNextItemDoesNotFit) {
  Host host;
  QWidget* first = host.add(40, 20);
  QWidget* second = host.add(40, 30);
  QWidget* third = host.add(40, 20);
  EXPECT_EQ(host.layout->sizeThatFits(100), QSize(86, 30 + 4 + 20));
  EXPECT_EQ(host.layout->heightForWidth(100), 54);
  host.layout->setGeometry(QRect(10, 5, 100, 54));
  EXPECT_EQ(first->geometry(), QRect(10, 5, 40, 20));
  EXPECT_EQ(second->geometry(), QRect(56, 5, 40, 30));
  EXPECT_EQ(third->geometry(), QRect(10, 5 + 34, 40, 20));

  // Without a width everything stays on one row.
  EXPECT_EQ(host.layout->sizeThatFits(std::nullopt), QSize(132, 30));
  EXPECT_EQ(host.layout->sizeHint(), QSize(132, 30));
  EXPECT_EQ(host.layout->sizeThatFits(132), QSize(132, 30));
}

TEST(FlowLayoutTest, MeasuresNothingWithoutItemsAndSkipsHiddenOnes) {
  Host host;
  EXPECT_EQ(host.layout->sizeThatFits(100), QSize(0, 0));
  EXPECT_EQ(host.layout->sizeThatFits(std::nullopt), QSize(0, 0));
  host.add(40, 20)->hide();
  host.add(30, 10);
  EXPECT_EQ(host.layout->sizeThatFits(100), QSize(30, 10));
}

TEST(FlowLayoutTest, AnItemWiderThanTheRowTakesARowOfItsOwn) {
  Host host;
  QWidget* small = host.add(30, 10);
  auto* wide = new QLabel(QStringLiteral("a long label that wraps onto several lines of text"), &host.widget);
  wide->setWordWrap(true);
  host.layout->addWidget(wide);
  QWidget* after = host.add(30, 10);
  ASSERT_GT(wide->sizeHint().width(), 120);
  host.layout->setGeometry(QRect(0, 0, 120, host.layout->heightForWidth(120)));
  EXPECT_EQ(small->geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(wide->geometry().topLeft(), QPoint(0, 14));
  EXPECT_EQ(wide->geometry().width(), 120);
  EXPECT_EQ(wide->geometry().height(), wide->heightForWidth(120));
  EXPECT_EQ(after->geometry().topLeft(), QPoint(0, 14 + wide->heightForWidth(120) + 4));
  EXPECT_EQ(host.layout->sizeThatFits(120).width(), 120);
}

TEST(FlowLayoutTest, DrivesAWidgetsHeightForItsWidth) {
  Host host;
  for (int i = 0; i < 3; ++i) {
    host.add(40, 20);
  }
  EXPECT_TRUE(host.layout->hasHeightForWidth());
  EXPECT_EQ(host.layout->heightForWidth(140), 20);
  EXPECT_EQ(host.layout->heightForWidth(60), 20 * 3 + 4 * 2);
  EXPECT_EQ(host.layout->minimumSize(), QSize(40, 20));
}

}  // namespace
}  // namespace tallyvane
