#include "app/calendar/SummarizingRing.h"

#include <gtest/gtest.h>

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

#include "app/calendar/SessionCardStyle.h"

namespace tallyvane {
namespace {

using Key = SummarizingRing::Key;

const QColor surface(0x24, 0x24, 0x20);

QPainterPath rounded(const QRectF& rect, qreal r) {
  QPainterPath path;
  path.addRoundedRect(rect, r, r);
  return path;
}

// The ring as a conical gradient turning clockwise about the card's centre draws it.
QConicalGradient gradient(const QRectF& card, double angle) {
  QConicalGradient made(card.center(), -angle);
  const std::array<QColor, 7> colours = SessionCardStyle::flow();
  for (std::size_t i = 0; i < colours.size(); ++i) {
    made.setColorAt(static_cast<qreal>(i) / 6, colours[i]);
  }
  return made;
}

QImage ground(QSize size, qreal ratio) {
  QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(surface);
  return image;
}

int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

TEST(SummarizingRingTest, FramesLookLikeTheTurningGradient) {
  const struct {
    QSize card;
    qreal ratio;
    double angle;
  } cases[] = {
      {{300, 40}, 1, 0}, {{300, 40}, 1, 97.5}, {{120, 96}, 2, 250}, {{64, 32}, 1.5, 333}, {{30, 20}, 1, 45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    SummarizingRing ring;
    const double reach = SummarizingRing::reachPixels(c.ratio) / c.ratio;
    const QSize area =
        c.card + QSize(2 * static_cast<int>(std::ceil(reach)), 2 * static_cast<int>(std::ceil(reach)));
    const QRectF card(QPointF(reach, reach), QSizeF(c.card));
    const QRectF inner = card.adjusted(1.5, 1.5, -1.5, -1.5);

    // The glow under the card and the ring on it, drawn with the gradient as before.
    QImage expected = ground(area, c.ratio);
    {
      QPainter painter(&expected);
      painter.setRenderHint(QPainter::Antialiasing);
      for (int i = 5; i >= 1; --i) {
        painter.setOpacity(0.45 * 0.16);
        painter.setPen(
            QPen(QBrush(gradient(card, c.angle)), 4.0 * i, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawRoundedRect(card, 8, 8);
      }
      painter.setOpacity(1);
      painter.fillPath(rounded(card, 8), QBrush(gradient(card, c.angle)));
      painter.fillPath(rounded(inner, 6.5), surface);
    }
    QImage drawn = ground(area, c.ratio);
    {
      QPainter painter(&drawn);
      painter.setRenderHint(QPainter::Antialiasing);
      ring.glow(QSizeF(c.card), c.ratio, c.angle).draw(painter, QPointF(0, 0));
      painter.fillPath(rounded(inner, 6.5), surface);
      ring.ring(QSizeF(c.card), c.ratio, c.angle, surface).draw(painter, card.topLeft());
    }
    EXPECT_LE(largestDifference(expected, drawn), 6);
  }
}

TEST(SummarizingRingTest, ColoursRunThroughTheFlowAndCloseTheCircle) {
  const std::array<QColor, 7> flow = SessionCardStyle::flow();
  for (std::size_t i = 0; i < flow.size(); ++i) {
    EXPECT_EQ(SummarizingRing::colourAt(static_cast<double>(i) / 6), flow[i].rgb()) << i;
  }
  EXPECT_EQ(SummarizingRing::colourAt(0), SummarizingRing::colourAt(1));
}

TEST(SummarizingRingTest, KeepsOneOutlinePerSizeAndScaleMostRecentFirst) {
  EXPECT_EQ(SummarizingRing::keyFor(QSizeF(300.4, 39.6), 1), (Key{300, 40, 100}));
  EXPECT_EQ(SummarizingRing::keyFor(QSizeF(300, 40), 1.25), (Key{300, 40, 125}));

  SummarizingRing ring;
  ring.ring(QSizeF(300, 40), 1, 0, surface);
  ring.glow(QSizeF(300, 40), 1, 90);
  EXPECT_EQ(ring.keys(), (std::vector<Key>{{300, 40, 100}})) << "ring and glow share an outline";
  ring.glow(QSizeF(300, 40), 2, 0);
  ring.glow(QSizeF(300, 80), 1, 0);
  ring.ring(QSizeF(300, 40), 1, 0, surface);
  EXPECT_EQ(ring.keys(), (std::vector<Key>{{300, 40, 100}, {300, 80, 100}, {300, 40, 200}}));

  for (int height = 1; height <= 20; ++height) {
    ring.glow(QSizeF(300, height), 1, 0);
  }
  const std::vector<Key> keys = ring.keys();
  ASSERT_EQ(keys.size(), SummarizingRing::capacity);
  EXPECT_EQ(keys.front(), (Key{300, 20, 100}));
  EXPECT_EQ(keys.back(), (Key{300, 21 - static_cast<int>(SummarizingRing::capacity), 100}));
}

TEST(SummarizingRingTest, SizesSeenWhileTransientLeaveTheKeptOnesAndDrawTheSame) {
  SummarizingRing ring;
  ring.glow(QSizeF(300, 40), 1, 0);
  ring.glow(QSizeF(300, 80), 1, 0);
  const QImage settled = SummarizingRing().ring(QSizeF(310, 40), 1, 30, surface).image();

  ring.setTransient(true);
  for (int width = 301; width <= 320; ++width) {
    ring.glow(QSizeF(width, 40), 1, 0);
  }
  EXPECT_EQ(ring.ring(QSizeF(310, 40), 1, 30, surface).image(), settled);
  ring.glow(QSizeF(300, 40), 1, 0);
  EXPECT_EQ(ring.keys(), (std::vector<Key>{{300, 40, 100}, {300, 80, 100}})) << "held sizes still serve";

  ring.setTransient(false);
  EXPECT_EQ(ring.ring(QSizeF(310, 40), 1, 30, surface).image(), settled);
  EXPECT_EQ(ring.keys(), (std::vector<Key>{{310, 40, 100}, {300, 40, 100}, {300, 80, 100}}));
}

TEST(SummarizingRingTest, AFrameTurnsWithItsAngle) {
  SummarizingRing ring;
  const QImage quarter = ring.ring(QSizeF(100, 100), 1, 90, surface).image();
  const QImage start = ring.ring(QSizeF(100, 100), 1, 0, surface).image();
  // A square card turned a quarter clockwise shows at its right edge what it showed at its top.
  EXPECT_EQ(quarter.pixel(99, 50), start.pixel(50, 0));
  EXPECT_NE(quarter.pixel(99, 50), start.pixel(99, 50));
}

}  // namespace
}  // namespace tallyvane
