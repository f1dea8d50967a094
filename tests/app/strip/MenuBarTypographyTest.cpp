#include "app/strip/MenuBarTypography.h"

#include <gtest/gtest.h>

#include "FixedWidthMeasure.h"
#include "app/strip/MenuBarImage.h"

namespace tallyvane {
namespace {

using Rows = std::vector<std::string>;

std::string repeated(const std::string& character, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += character;
  }
  return text;
}

const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one character

TEST(MenuBarTypographyTest, ChoosesOneRowOrTheBalancedTwoRowSplit) {
  const FixedWidthMeasure measure;
  const struct {
    const char* name;
    std::vector<std::string> segments;
    Rows rows;
    bool small;
  } cases[] = {
      {"no segments", {}, {}, false},
      {"only empty segments", {"", ""}, {}, false},
      {"one row up to 140", {"1h 5m", "", "Website"}, {"1h 5m \u00B7 Website"}, false},
      {"17 characters fit", {repeated("x", 17)}, {repeated("x", 17)}, false},
      {"between segments, narrowest wider row",
       {"aaaa", "bbbbbbbbbb", "cccccccc"},
       {"aaaa \u00B7 bbbbbbbbbb", "cccccccc"},
       true},
      {"between segments, earliest of equals",
       {"aaaaaaaa", "bbbb", "cccccccc"},
       {"aaaaaaaa", "bbbb \u00B7 cccccccc"},
       true},
      {"one segment at white space",
       {"alpha beta gamma delta epsilon"},
       {"alpha beta gamma", "delta epsilon"},
       true},
      {"one segment between characters, earliest of equals",
       {"abcdefghijklmnopqrs"},
       {"abcdefghi", "jklmnopqrs"},
       true},
      {"one segment between whole characters",
       {repeated(family, 18)},
       {repeated(family, 9), repeated(family, 9)},
       true},
      {"one segment whose only space ends it cannot split",
       {repeated("y", 18) + " "},
       {repeated("y", 18) + " "},
       true},
  };
  for (const auto& c : cases) {
    const MenuBarTypography typography(c.segments, measure);
    EXPECT_EQ(typography.rows, c.rows) << c.name;
    EXPECT_EQ(typography.font.pointSizeF() == MenuBarTypography::twoRowSize, c.small) << c.name;
  }
}

TEST(MenuBarTypographyTest, TheTwoRowFontIsMediumAndTheFacesShareOneFamily) {
  const QFont small = MenuBarTypography::makeFont(MenuBarTypography::twoRowSize, QFont::Medium);
  EXPECT_EQ(small.weight(), QFont::Medium);
  EXPECT_EQ(small.family(), MenuBarTypography::makeFont(13, QFont::Normal).family());
  EXPECT_GT(MenuBarTypography::menuFontSize(), 0);
  EXPECT_LE(MenuBarTypography::menuFontSize(), 13);
}

TEST(MenuBarTypographyTest, RealFontsGiveEveryDigitOneWidth) {
  const MenuBarTextMeasure& measure = MenuBarTextMeasure::fonts();
  for (const QFont& font : {MenuBarTypography::makeFont(MenuBarTypography::menuFontSize(), QFont::Normal),
                            MenuBarTypography::makeFont(MenuBarTypography::twoRowSize, QFont::Medium)}) {
    const qreal zero = measure.width(QStringLiteral("0"), font);
    EXPECT_GT(zero, 0);
    for (const char* digit : {"1", "2", "3", "4", "5", "6", "7", "8", "9"}) {
      EXPECT_DOUBLE_EQ(measure.width(QString::fromLatin1(digit), font), zero) << digit;
    }
  }
}

TEST(MenuBarImageTest, SizesFollowTheRows) {
  const FixedWidthMeasure measure;
  const struct {
    const char* name;
    std::vector<std::string> segments;
    QSize size;
    std::vector<QString> lines;
  } cases[] = {
      {"glyph only", {}, {18, 18}, {}},
      {"one row", {"1h 5m"}, {22 + 40, 18}, {QStringLiteral("1h 5m")}},
      {"two rows",
       {"aaaaaaaa", "bbbb", "cccccccc"},
       {22 + 75, 22},
       {QStringLiteral("aaaaaaaa"), QStringLiteral("bbbb \u00B7 cccccccc")}},
      {"two over-wide rows are cut",
       {repeated("a", 40), repeated("b", 40)},
       {162, 22},
       {QString::fromStdString(repeated("a", 27) + "\u2026"),
        QString::fromStdString(repeated("b", 27) + "\u2026")}},
  };
  for (const auto& c : cases) {
    const MenuBarImage image = MenuBarImage::make(c.segments, true, false, measure);
    EXPECT_EQ(image.size(), c.size) << c.name;
    EXPECT_EQ(image.lines(), c.lines) << c.name;
  }
}

}  // namespace
}  // namespace tallyvane
