#include "app/calendar/TileBackdrops.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TileBackdrops::Look look(int height, bool selected) {
  TileBackdrops::Look made;
  made.size = QSize(300, height);
  made.radius = 8;
  made.surface = qRgb(0xFF, 0xFF, 0xFF);
  made.wash = qRgba(0xE5, 0x5B, 0x3C, 20);
  made.barWidth = 3;
  made.bar = qRgb(0xE5, 0x5B, 0x3C);
  made.borderWidth = selected ? 2 : 0.75;
  made.borderInset = selected ? 1 : 0.375;
  made.borderRadius = selected ? 7 : 7.625;
  made.border = selected ? qRgb(0x18, 0x18, 0x16) : qRgba(0xE5, 0x5B, 0x3C, 77);
  return made;
}

TEST(TileBackdropsTest, DrawsEachLookOnceAndKeepsTheRecentOnes) {
  TileBackdrops backdrops;
  const qint64 first = backdrops.backdrop(look(40, false)).cacheKey();
  EXPECT_EQ(backdrops.backdrop(look(40, false)).cacheKey(), first) << "the same look is not drawn again";
  const QImage& selected = backdrops.backdrop(look(40, true));
  EXPECT_NE(selected.cacheKey(), first);
  EXPECT_EQ(selected.pixel(150, 1), qRgb(0x18, 0x18, 0x16)) << "the selected border";
  EXPECT_EQ(backdrops.backdrop(look(40, false)).pixel(1, 20), qRgb(0xE5, 0x5B, 0x3C)) << "the bar";

  TileBackdrops::Look doubled = look(40, false);
  doubled.scale = 200;
  EXPECT_EQ(backdrops.backdrop(doubled).size(), QSize(600, 80));
  EXPECT_EQ(backdrops.looks(), (std::vector<TileBackdrops::Look>{doubled, look(40, false), look(40, true)}));

  for (int height = 1; height <= static_cast<int>(TileBackdrops::capacity); ++height) {
    backdrops.backdrop(look(height, false));
  }
  EXPECT_EQ(backdrops.looks().size(), TileBackdrops::capacity);
  EXPECT_EQ(backdrops.looks().back(), look(1, false)) << "the least recently used go first";
}

}  // namespace
}  // namespace tallyvane
