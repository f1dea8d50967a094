#include "app/calendar/TileBackdrops.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace tallyvane {
namespace {

TileBackdrops::Look look(int height, bool selected) {
  TileBackdrops::Look made;
  made.height = height;
  made.radius = 8;
  made.surface = qRgb(0xFF, 0xFF, 0xFF);
  made.wash = qRgba(0xE5, 0x5B, 0x3C, 20);
  made.barWidth = 3;
  made.bar = qRgb(0xE5, 0x5B, 0x3C);
  made.setBorder(selected, qRgb(0x18, 0x18, 0x16), qRgba(0xE5, 0x5B, 0x3C, 77), 7.625);
  return made;
}

QImage drawn(QSize size, int scale, bool direct, const TileBackdrops::Look& look) {
  QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::white);
  QPainter painter(&image);
  TileBackdrops backdrops;
  TileBackdrops::Look scaled = look;
  scaled.scale = direct ? 150 : scale * 100;  // a fractional scale is drawn directly
  backdrops.draw(painter, QRectF(QPointF(0, 0), QSizeF(size)), scaled);
  return image;
}

TEST(TileBackdropsTest, StretchedPicturesLookLikeTilesDrawnWhole) {
  for (const int scale : {1, 2}) {
    for (const bool selected : {false, true}) {
      SCOPED_TRACE(scale * 10 + selected);
      const QImage stretched = drawn(QSize(300, 40), scale, false, look(40, selected));
      const QImage whole = drawn(QSize(300, 40), scale, true, look(40, selected));
      int largest = 0;
      for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
          const QRgb p = whole.pixel(x, y);
          const QRgb q = stretched.pixel(x, y);
          largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
      }
      EXPECT_LE(largest, 3);
    }
  }
}

TEST(TileBackdropsTest, DrawsEachLookOnceAndKeepsTheRecentOnes) {
  TileBackdrops backdrops;
  const qint64 first = backdrops.backdrop(look(40, false)).cacheKey();
  EXPECT_EQ(backdrops.backdrop(look(40, false)).cacheKey(), first) << "the same look is not drawn again";
  EXPECT_NE(backdrops.backdrop(look(40, true)).cacheKey(), first);
  TileBackdrops::Look doubled = look(40, false);
  doubled.scale = 200;
  EXPECT_EQ(backdrops.backdrop(doubled).size(), QSize(2 * (2 * TileBackdrops::end + 1), 80));
  EXPECT_EQ(backdrops.looks(), (std::vector<TileBackdrops::Look>{doubled, look(40, true), look(40, false)}));

  for (int height = 1; height <= static_cast<int>(TileBackdrops::capacity); ++height) {
    backdrops.backdrop(look(height, false));
  }
  EXPECT_EQ(backdrops.looks().size(), TileBackdrops::capacity);
  EXPECT_EQ(backdrops.looks().back(), look(1, false)) << "the least recently used go first";

  // Tall tiles are held up to a budget of pixels, the latest always.
  const int tall = 4000;
  for (int height = tall; height < tall + 10; ++height) {
    backdrops.backdrop(look(height, false));
  }
  EXPECT_EQ(backdrops.looks().front(), look(tall + 9, false));
  const qsizetype each = static_cast<qsizetype>(2 * TileBackdrops::end + 1) * tall * 4;
  EXPECT_EQ(backdrops.looks().size(), static_cast<std::size_t>(TileBackdrops::budget / each));
}

}  // namespace
}  // namespace tallyvane
