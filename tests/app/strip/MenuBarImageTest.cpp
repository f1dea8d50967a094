#include "app/strip/MenuBarImage.h"

#include <QDir>
#include <QPainter>

#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "app/strip/MenuBarSundial.h"
#include "support/app/TextContrast.h"

namespace tallyvane {
namespace {

const QColor ink(0x20, 0x20, 0x20);

int pixelsOf(const QImage& image, const QColor& color) {
  int count = 0;
  const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      if (pixels.pixel(x, y) == color.rgba()) {
        ++count;
      }
    }
  }
  return count;
}

// Pixels with any ink in the rectangle (in pixels).
int inkIn(const QImage& image, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 0) {
        ++count;
      }
    }
  }
  return count;
}

TEST(MenuBarImageTest, TheGnomonIsInTheBrandColourOnlyWhileRunningWithoutAWarning) {
  const struct {
    bool running;
    bool warning;
    bool isTemplate;
    bool brand;
  } cases[] = {
      {true, false, false, true},
      {false, false, true, false},
      {true, true, true, false},
      {false, true, true, false},
  };
  for (const auto& c : cases) {
    const MenuBarImage strip = MenuBarImage::make({"1h 5m"}, c.running, c.warning);
    EXPECT_EQ(strip.isTemplate(), c.isTemplate) << c.running << c.warning;
    for (qreal ratio : {1.0, 2.0}) {
      const QImage image = strip.image(ratio, ink);
      EXPECT_EQ(image.size(), strip.size() * ratio);
      EXPECT_EQ(image.devicePixelRatio(), ratio);
      EXPECT_EQ(pixelsOf(image, MenuBarImage::gnomon()) > 0, c.brand)
          << c.running << c.warning << " at " << ratio;
      EXPECT_GT(pixelsOf(image, ink), 0);
    }
  }
  EXPECT_EQ(MenuBarImage::gnomon(), QColor::fromRgbF(1.0f, 92.0f / 255, 53.0f / 255));
}

TEST(MenuBarImageTest, DrawsTheRowsBesideTheGlyph) {
  const MenuBarImage oneRow = MenuBarImage::make({"1h 5m"}, true, false);
  const QImage one = oneRow.image(2, ink);
  EXPECT_EQ(oneRow.size().height(), 18);
  const QFont menuFont = MenuBarTypography::makeFont(MenuBarTypography::menuFontSize(), QFont::Normal);
  EXPECT_EQ(
      oneRow.size().width(),
      22 + static_cast<int>(std::ceil(MenuBarTextMeasure::fonts().width(QStringLiteral("1h 5m"), menuFont))));
  EXPECT_EQ(inkIn(one, QRect(36, 0, one.width() - 36, 4)), 0) << "text stays off the top edge";
  EXPECT_GT(inkIn(one, QRect(44, 0, one.width() - 44, one.height())), 0);

  const MenuBarImage twoRows = MenuBarImage::make(
      {"Homepage revisions for the spring launch", "Northwind Traders", "1h 5m"}, true, false);
  ASSERT_EQ(twoRows.lines().size(), 2u);
  EXPECT_EQ(twoRows.size().height(), 22);
  const QImage two = twoRows.image(2, ink);
  const int textLeft = 44;
  const int half = two.height() / 2;
  EXPECT_GT(inkIn(two, QRect(textLeft, 0, two.width() - textLeft, half)), 0);
  EXPECT_GT(inkIn(two, QRect(textLeft, half, two.width() - textLeft, half)), 0);
  EXPECT_LE(twoRows.size().width(), 162);
}

TEST(MenuBarImageTest, TheWarningTakesTheGlyphsPlaceAndTheSundialStandsAlone) {
  const QImage sundial = MenuBarSundial::image(2, ink);
  EXPECT_EQ(sundial.size(), QSize(36, 36));
  EXPECT_EQ(MenuBarSundial::image(1, ink).size(), QSize(18, 18));
  // The idle strip without text is the sundial alone, shape for shape.
  EXPECT_EQ(MenuBarImage::make({}, false, false).image(2, ink), sundial);
  const QImage warning = MenuBarImage::make({}, false, true).image(2, ink);
  EXPECT_EQ(warning.size(), QSize(36, 36));
  EXPECT_NE(warning, sundial);
  EXPECT_GT(pixelsOf(warning, ink), 0);
}

// The tray's picture on a panel of the very colour of its ink, idle or running, the glyph a sundial
// or the warning: going out from the middle of the glyph in any direction, the edge stands out at
// 3:1 or more before the picture ends.
TEST(MenuBarImageTest, TheTrayPictureStandsOutOnAPanelOfItsOwnInk) {
  for (const QColor& panelInk : {QColor(0x20, 0x20, 0x20), QColor(0xF4, 0xF3, 0xEF)}) {
    for (const auto& [running, warning] : {std::pair{false, false}, {true, false}, {false, true}}) {
      QImage picture = MenuBarImage::make({}, running, warning).edgedImage(2, panelInk);
      picture.setDevicePixelRatio(1);
      QImage shown(picture.size(), QImage::Format_ARGB32);
      shown.fill(panelInk);
      QPainter painter(&shown);
      painter.drawImage(QPointF(0, 0), picture);
      painter.end();
      const QPointF middle(picture.width() / 2.0, picture.height() * 0.56);
      for (int degrees = 0; degrees < 360; degrees += 15) {
        const QPointF step(std::cos(degrees * M_PI / 180), std::sin(degrees * M_PI / 180));
        bool standsOut = false;
        for (QPointF at = middle; shown.rect().contains(at.toPoint()) && !standsOut; at += step) {
          standsOut = testing::contrastRatio(shown.pixelColor(at.toPoint()), panelInk) >= 3;
        }
        EXPECT_TRUE(standsOut) << "ink " << panelInk.name().toStdString() << ", running " << running
                               << ", warning " << warning << ", towards " << degrees << " degrees";
      }
    }
  }
}

// Saves strips for people to look at when TALLYVANE_SCREENSHOTS names a folder.
TEST(MenuBarImageTest, Screenshots) {
  const QString folder = qEnvironmentVariable("TALLYVANE_SCREENSHOTS");
  if (folder.isEmpty()) {
    GTEST_SKIP() << "set TALLYVANE_SCREENSHOTS to a folder to save the strips";
  }
  const struct {
    const char* name;
    std::vector<std::string> segments;
    bool running;
    bool warning;
  } strips[] = {
      {"running", {"Homepage revisions", "1h 5m"}, true, false},
      {"running-two-rows",
       {"Homepage revisions for the spring launch", "Northwind Traders", "01:05:09"},
       true,
       false},
      {"idle", {"2h 40m", "$310"}, false, false},
      {"warning", {"Homepage revisions", "1h 5m"}, true, true},
  };
  const struct {
    const char* name;
    QColor background;
    QColor ink;
  } panels[] = {{"light", QColor(0xEE, 0xEE, 0xEC), QColor(0x18, 0x18, 0x16)},
                {"dark", QColor(0x2A, 0x2A, 0x2E), QColor(0xF4, 0xF3, 0xEF)}};
  for (const auto& strip : strips) {
    const MenuBarImage image = MenuBarImage::make(strip.segments, strip.running, strip.warning);
    for (int ratio : {1, 2}) {
      const int padding = 6 * ratio;
      QImage sheet(image.size().width() * ratio + 2 * padding,
                   2 * (image.size().height() * ratio + 2 * padding), QImage::Format_ARGB32);
      QPainter painter(&sheet);
      int top = 0;
      for (const auto& panel : panels) {
        const int height = image.size().height() * ratio + 2 * padding;
        painter.fillRect(QRect(0, top, sheet.width(), height), panel.background);
        QImage drawn = image.image(ratio, panel.ink);
        drawn.setDevicePixelRatio(1);
        painter.drawImage(QPoint(padding, top + padding), drawn);
        top += height;
      }
      painter.end();
      const QString path =
          QDir(folder).filePath(QStringLiteral("strip-%1-%2x.png").arg(strip.name).arg(ratio));
      EXPECT_TRUE(sheet.save(path)) << path.toStdString();
    }
  }
}

}  // namespace
}  // namespace tallyvane
