#include "platform/ocr/TesseractRecognizer.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "evidence/ScreenText.h"
#include "platform/ocr/TextPolarity.h"
#include "platform/ocr/TextTiles.h"

namespace tallyvane {
namespace {

struct Placed {
  int x;
  int y;
  const char* text;
};

// A drawn picture (Format_RGB32) as the screenshot the capture hands over.
ScreenImage screenOf(const QImage& image) {
  const auto rowBytes = static_cast<std::size_t>(image.width()) * 4;
  std::vector<std::uint8_t> bytes(rowBytes * static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(bytes.data() + static_cast<std::size_t>(y) * rowBytes, image.constScanLine(y), rowBytes);
  }
  return ScreenImage{image.width(), image.height(), std::move(bytes)};
}

// A light page (or a dark one) with the given words drawn at their baselines.
ScreenImage page(int width, int height, const std::vector<Placed>& words, bool dark = false) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(Qt::white));
  QPainter painter(&image);
  QFont font("DejaVu Sans");
  font.setPixelSize(28);
  painter.setFont(font);
  painter.setPen(dark ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::black));
  for (const Placed& word : words) {
    painter.drawText(word.x, word.y, word.text);
  }
  painter.end();
  return screenOf(image);
}

const std::vector<Placed> threeLines = {
    {40, 60, "HARBOR LANTERN"},
    {40, 260, "ORCHID VELVET"},
    {40, 460, "QUARTZ MERIDIAN"},
};

TEST(TesseractRecognizerTest, LinesComeWithNormalisedLowerLeftBoxesInReadingOrder) {
  TesseractRecognizer recognizer(TesseractRecognizer::Options{3, {}, "eng"});
  const ScreenImage image = page(800, 520, threeLines);
  const std::vector<RecognizedTextBox> boxes = recognizer.recognize(image);
  ASSERT_EQ(boxes.size(), 3u);
  std::vector<RecognizedTextBox> ordered = boxes;
  ScreenText::sortIntoReadingOrder(ordered);
  EXPECT_EQ(ordered[0].bestCandidate, "HARBOR LANTERN");
  EXPECT_EQ(ordered[1].bestCandidate, "ORCHID VELVET");
  EXPECT_EQ(ordered[2].bestCandidate, "QUARTZ MERIDIAN");
  // The first line sits near the top: a mid height close to 1 from the lower left.
  EXPECT_NEAR(ordered[0].midY, 1.0 - 50.0 / 520.0, 0.03);
  EXPECT_NEAR(ordered[2].midY, 1.0 - 450.0 / 520.0, 0.03);
  EXPECT_NEAR(ordered[0].minX, 40.0 / 800.0, 0.02);
  EXPECT_EQ(ScreenText::recognizedText(boxes), "HARBOR LANTERN\nORCHID VELVET\nQUARTZ MERIDIAN");
}

TEST(TesseractRecognizerTest, SamePixelsGiveTheSameTextAlsoAfterTheEnginesWereReleased) {
  TesseractRecognizer recognizer(TesseractRecognizer::Options{2, {}, "eng"});
  const ScreenImage image = page(800, 520, threeLines);
  const auto first = recognizer.recognize(image);
  EXPECT_EQ(recognizer.recognize(image), first);
  // A change in one band leaves the others' reading as it was.
  const ScreenImage changed = page(800, 520, {threeLines[0], threeLines[1], {40, 460, "GRANITE COMPASS"}});
  const std::string text = ScreenText::recognizedText(recognizer.recognize(changed));
  EXPECT_EQ(text, "HARBOR LANTERN\nORCHID VELVET\nGRANITE COMPASS");
  // Each screenshot is prepared in the memory of the one before the last: in turn, each still
  // reads as itself.
  EXPECT_EQ(recognizer.recognize(image), first);
  EXPECT_EQ(ScreenText::recognizedText(recognizer.recognize(changed)), text);
  recognizer.release();
  EXPECT_EQ(recognizer.recognize(image), first);
}

TEST(TesseractRecognizerTest, ReadsLightTextOnDarkAndNothingOnAnEmptyPage) {
  TesseractRecognizer recognizer(TesseractRecognizer::Options{2, {}, "eng"});
  EXPECT_EQ(ScreenText::recognizedText(recognizer.recognize(page(600, 200, {{30, 100, "NIGHT OWL"}}, true))),
            "NIGHT OWL");
  EXPECT_TRUE(recognizer.recognize(page(600, 200, {})).empty());
}

// Frames drawn as gray levels: white, with rules and borders in gray and "text" as blocks of thin
// dark strokes, the way a window's lines look to the tiling.
struct Block {
  int x;
  int y;
  int width;
  int height;
};

struct Drawing {
  int width;
  int height;
  std::vector<std::uint8_t> gray;

  Drawing(int w, int h)
      : width(w), height(h), gray(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 250) {}
  void set(int x, int y, std::uint8_t value) {
    gray[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = value;
  }
  std::uint8_t at(int x, int y) const {
    return gray[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
  void text(const Block& block, std::uint8_t ink = 30) {
    for (int y = block.y; y < block.y + block.height; ++y) {
      // Strokes that wander like letters', so no column is inked on every row.
      for (int x = block.x + y % 4; x < block.x + block.width; x += 4) {
        set(x, y, ink);
      }
    }
  }
  void fill(const Block& block, std::uint8_t value) {
    for (int y = block.y; y < block.y + block.height; ++y) {
      for (int x = block.x; x < block.x + block.width; ++x) {
        set(x, y, value);
      }
    }
  }
  void column(int x, int from = 0, int to = -1) {
    for (int y = from; y < (to < 0 ? height : to); ++y) {
      set(x, y, 120);
    }
  }
  void row(int y) {
    for (int x = 0; x < width; ++x) {
      set(x, y, 120);
    }
  }
};

bool inside(const Block& block, const TextTile& tile) {
  return block.x >= tile.left && block.y >= tile.top && block.x + block.width <= tile.left + tile.width &&
         block.y + block.height <= tile.top + tile.height;
}

TEST(TesseractRecognizerTest, TilesBalanceInkAndNeverCutALine) {
  struct Row {
    const char* name;
    int width;
    int height;
    std::vector<int> borderColumns;
    std::vector<int> ruleRows;
    std::vector<Block> lines;
    std::size_t count;
    std::size_t tiles;
    std::vector<std::array<int, 3>> partColumns = {};  // x, from row, to row
  };
  std::vector<Block> grid;
  for (int y = 8; y < 400; y += 40) {
    grid.push_back({130, y, 200, 12});
  }
  std::vector<Block> longGrid;
  for (int y = 8; y < 800; y += 40) {
    longGrid.push_back({30, y, 300, 12});
  }
  std::vector<Block> sidebarAndPage;
  for (int y = 10; y < 380; y += 30) {
    sidebarAndPage.push_back({10, y, 150, 12});
    sidebarAndPage.push_back({220, y + 12, 350, 18});  // no row is blank across both
  }
  const Row rows[] = {
      // A sidebar's edge and a table's rules run through every row: cuts still fall between lines.
      {"borders and rules", 400, 400, {100, 101, 390}, {0, 28, 68, 108, 148, 188, 228}, grid, 4, 4},
      {"a sidebar beside a page", 600, 400, {190}, {}, sidebarAndPage, 6, 6},
      // Large words far apart on one line: the spaces between them are no gap between columns.
      {"one line of large words",
       400,
       200,
       {},
       {},
       {{10, 90, 80, 24}, {130, 90, 80, 24}, {250, 90, 80, 24}},
       4,
       1},
      {"one solid block", 300, 300, {}, {}, {{10, 10, 280, 280}}, 4, 1},
      {"nothing drawn", 300, 300, {40}, {30}, {}, 4, 0},
      {"one reader", 400, 400, {100}, {}, grid, 1, 1},
      // A scroll bar's thumb runs down the middle lines but not most of the frame: within the
      // part it spans, its edges are borders too, or that part would stay one heavy tile.
      {"a scroll bar's thumb", 400, 800, {}, {}, longGrid, 8, 8, {{380, 200, 560}, {392, 200, 560}}},
      // All the ink near the top: the tiles share the ink, not the height.
      {"ink near the top",
       400,
       800,
       {},
       {},
       {{10, 10, 300, 12}, {10, 40, 300, 12}, {10, 70, 300, 12}, {10, 100, 300, 12}},
       4,
       4},
  };
  // Working memory kept from row to row, frames large and small, as a recognizer keeps it.
  TextTiles::Scratch kept;
  for (const Row& row : rows) {
    Drawing drawing(row.width, row.height);
    for (const int x : row.borderColumns) {
      drawing.column(x);
    }
    for (const int y : row.ruleRows) {
      drawing.row(y);
    }
    for (const auto& [x, from, to] : row.partColumns) {
      drawing.column(x, from, to);
    }
    for (const Block& line : row.lines) {
      drawing.text(line);
    }
    const std::vector<TextTile> tiles = TextTiles::split(drawing.gray, row.width, row.height, row.count);
    EXPECT_EQ(tiles.size(), row.tiles) << row.name;
    EXPECT_EQ(TextTiles::split(drawing.gray, row.width, row.height, row.count, kept), tiles)
        << row.name << ": memory kept from the frames before changed the cut";
    for (const Block& line : row.lines) {
      EXPECT_EQ(std::count_if(tiles.begin(), tiles.end(),
                              [&line](const TextTile& tile) { return inside(line, tile); }),
                1)
          << row.name << ": the line at " << line.x << "," << line.y << " is not in exactly one tile";
    }
    std::uint64_t largest = 0;
    std::uint64_t total = 0;
    for (const TextTile& tile : tiles) {
      largest = std::max(largest, tile.ink);
      total += tile.ink;
    }
    if (tiles.size() > 1) {
      EXPECT_LE(largest * row.count, total * 2) << row.name << ": one tile holds too much of the ink";
    }
  }
}

TEST(TesseractRecognizerTest, DarkGroundsTurnLightWithTheirTextAndNothingElseChanges) {
  struct Text {
    Block block;
    std::uint8_t ink;
  };
  struct Fill {
    Block block;
    std::uint8_t value;
  };
  struct Light {
    int x;
    int y;
    bool light;
  };
  struct Row {
    const char* name;
    int width;
    int height;
    std::vector<Fill> fills;
    std::vector<Text> texts;
    std::vector<Light> after;  // besides the texts' own strokes, which must end dark on light
    bool unchanged;
  };
  constexpr int side = TextPolarity::fillSide;
  const Row rows[] = {
      {"dark text on a light page", 120, 60, {}, {{{10, 20, 80, 12}, 30}}, {{100, 50, true}}, true},
      {"light text in a dark window",
       120,
       60,
       {{{0, 0, 120, 60}, 30}},
       {{{10, 20, 80, 12}, 220}},
       {{100, 50, true}},
       false},
      // A message bubble or a status bar: only the bar and its text change.
      {"a dark bar across a light page",
       200,
       140,
       {{{0, 40, 200, 30}, 90}},
       {{{10, 48, 100, 12}, 240}, {{10, 100, 150, 12}, 30}},
       {{180, 45, true}, {180, 120, true}},
       false},
      // A light panel in a dark window keeps its dark text.
      {"a light panel in a dark window",
       200,
       200,
       {{{0, 0, 200, 200}, 30}, {{40, 40, 120, 80}, 240}},
       {{{50, 60, 80, 12}, 30}, {{40, 150, 100, 12}, 220}},
       {{150, 110, true}, {10, 10, true}},
       false},
      // A bold stroke is thinner than a ground: it stays ink.
      {"a thick stroke", 150, 60, {{{20, 20, 100, 12}, 20}}, {}, {{60, 26, false}, {5, 5, true}}, true},
      // A ground is as wide and as high as a square of fillSide, however little else it holds.
      {"a dark square just large enough", 60, 60, {{{20, 20, side, side}, 60}}, {}, {{27, 27, true}}, false},
      {"a dark block a pixel too narrow",
       60,
       60,
       {{{20, 10, side - 1, 40}, 60}},
       {},
       {{27, 27, false}},
       true},
      {"a dark block a pixel too low", 60, 60, {{{10, 20, 40, side - 1}, 60}}, {}, {{27, 27, false}}, true},
      // A light letter's counter goes with the letter, never left as a dark blot inside it.
      {"a light ring in a dark window",
       60,
       60,
       {{{0, 0, 60, 60}, 30}, {{20, 20, 14, 14}, 230}, {{22, 22, 10, 10}, 30}},
       {},
       {{20, 25, false}, {26, 26, true}, {5, 5, true}},
       false},
  };
  TextPolarity::Scratch kept;
  for (const Row& row : rows) {
    Drawing drawing(row.width, row.height);
    for (const Fill& fill : row.fills) {
      drawing.fill(fill.block, fill.value);
    }
    for (const Text& text : row.texts) {
      drawing.text(text.block, text.ink);
    }
    const std::vector<std::uint8_t> before = drawing.gray;
    TextPolarity::normalize(drawing.gray, row.width, row.height);
    EXPECT_EQ(drawing.gray == before, row.unchanged) << row.name;
    std::vector<std::uint8_t> again = before;
    TextPolarity::normalize(again, row.width, row.height, kept);
    EXPECT_TRUE(again == drawing.gray)
        << row.name << ": memory kept from the frames before changed the result";
    for (const Text& text : row.texts) {
      const int strokeX = text.block.x + text.block.y % 4;
      EXPECT_LT(drawing.at(strokeX, text.block.y), 100) << row.name << ": a stroke at " << strokeX;
      EXPECT_GT(drawing.at(strokeX + 2, text.block.y), 180) << row.name << ": between strokes at " << strokeX;
    }
    for (const Light& probe : row.after) {
      EXPECT_EQ(drawing.at(probe.x, probe.y) >= 128, probe.light)
          << row.name << ": at " << probe.x << "," << probe.y << " " << int{drawing.at(probe.x, probe.y)};
    }
  }
}

TEST(TesseractRecognizerTest, ReadsLightTextOnAColouredFillBesideDarkTextOnThePage) {
  // A chat window: the other side's lines on the page, one's own in a blue bubble.
  QImage image(900, 260, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font("DejaVu Sans");
  font.setPixelSize(20);
  painter.setFont(font);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x0B, 0x84, 0xFF));
  painter.drawRoundedRect(420, 90, 440, 48, 22, 22);
  painter.setPen(Qt::black);
  painter.drawText(40, 50, "HARBOR LANTERN QUARTZ");
  painter.drawText(40, 210, "MARBLE FALCON RIVER");
  painter.setPen(Qt::white);
  painter.drawText(446, 121, "ORCHID VELVET SUMMIT");
  painter.end();
  ScreenImage screen = screenOf(image);

  TesseractRecognizer recognizer(TesseractRecognizer::Options{2, {}, "eng"});
  EXPECT_EQ(ScreenText::recognizedText(recognizer.recognize(screen)),
            "HARBOR LANTERN QUARTZ\nORCHID VELVET SUMMIT\nMARBLE FALCON RIVER");
}

TEST(TesseractRecognizerTest, ReadsASidebarBesideAPageAndEndsIdleEngines) {
  // A list beside a page, their lines never level with each other, so no row is blank across both.
  QImage image(900, 420, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.fillRect(0, 0, 260, 420, QColor(0xEE, 0xEE, 0xF2));
  painter.setPen(QColor(0xC0, 0xC0, 0xC0));
  painter.drawLine(260, 0, 260, 420);
  QFont font("DejaVu Sans");
  font.setPixelSize(20);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const std::vector<std::string> list = {"ORCHARD", "PELICAN", "SUMMIT", "TUNDRA", "VIOLET"};
  const std::vector<std::string> page = {"HARBOR LANTERN", "QUARTZ MERIDIAN", "GRANITE COMPASS",
                                         "MARBLE FALCON", "COBALT RIVER"};
  for (std::size_t index = 0; index < list.size(); ++index) {
    const int y = 50 + static_cast<int>(index) * 75;
    painter.drawText(20, y, QString::fromStdString(list[index]));
    painter.drawText(300, y + 37, QString::fromStdString(page[index]));
  }
  painter.end();
  ScreenImage screen = screenOf(image);

  TesseractRecognizer::Options options{2, {}, "eng"};
  options.idleRelease = std::chrono::milliseconds(100);
  TesseractRecognizer recognizer(options);
  const std::string text = ScreenText::recognizedText(recognizer.recognize(screen));
  for (const auto& words : {list, page}) {
    for (const std::string& word : words) {
      EXPECT_NE(text.find(word), std::string::npos) << word << " missing from: " << text;
    }
  }
  // Nothing to read for a while: the engines end, and come back for the next change.
  for (int attempt = 0; attempt < 500 && recognizer.engineCount() > 0; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(recognizer.engineCount(), 0u);
  EXPECT_EQ(ScreenText::recognizedText(recognizer.recognize(screen)), text);
  QImage changed = image.copy();
  QPainter over(&changed);
  over.fillRect(280, 340, 600, 80, Qt::white);
  over.setFont(font);
  over.drawText(300, 390, "AMBER THICKET");
  over.end();
  screen = screenOf(changed);
  const std::string after = ScreenText::recognizedText(recognizer.recognize(screen));
  EXPECT_NE(after.find("AMBER THICKET"), std::string::npos) << after;
  EXPECT_EQ(after.find("COBALT"), std::string::npos) << after;
}

TEST(TesseractRecognizerTest, NeverRunsMoreEnginesThanCores) {
  TesseractRecognizer recognizer(TesseractRecognizer::Options{256, {}, "eng"});
  EXPECT_EQ(ScreenText::recognizedText(recognizer.recognize(page(800, 520, threeLines))),
            "HARBOR LANTERN\nORCHID VELVET\nQUARTZ MERIDIAN");
  EXPECT_GE(recognizer.engineCount(), 1u);
  EXPECT_LE(recognizer.engineCount(), std::max(1u, std::thread::hardware_concurrency()));
}

TEST(TesseractRecognizerTest, RunsNoMoreEnginesThanTheCoresItMayRunOn) {
  cpu_set_t before;
  CPU_ZERO(&before);
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  // Confined to the first of its cores, as `taskset -c` confines a program.
  cpu_set_t one;
  CPU_ZERO(&one);
  for (std::size_t core = 0; core < static_cast<std::size_t>(CPU_SETSIZE); ++core) {
    if (CPU_ISSET(core, &before)) {
      CPU_SET(core, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  TesseractRecognizer recognizer(TesseractRecognizer::Options{4, {}, "eng"});
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(ScreenText::recognizedText(recognizer.recognize(page(800, 520, threeLines))),
            "HARBOR LANTERN\nORCHID VELVET\nQUARTZ MERIDIAN");
  EXPECT_EQ(recognizer.engineCount(), 1u);
}

TEST(TesseractRecognizerTest, MissingModelAndEmptyImageFail) {
  TesseractRecognizer missing(TesseractRecognizer::Options{1, "/nonexistent/tessdata", "eng"});
  EXPECT_THROW(missing.recognize(page(200, 100, {{10, 50, "X"}})), std::runtime_error);
  EXPECT_THROW(missing.recognize(ScreenImage{}), std::invalid_argument);
}

TEST(TesseractRecognizerTest, TesseractSaysNothingOnStandardErrorNotEvenForAMissingModel) {
  const ScreenImage oneWord = page(200, 100, {{10, 50, "X"}});
  const ScreenImage lines = page(800, 520, threeLines);
  // Standard error goes to a file while engines start, read and fail to start.
  std::FILE* captured = std::tmpfile();
  ASSERT_NE(captured, nullptr);
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(captured), STDERR_FILENO);
  {
    TesseractRecognizer missing(TesseractRecognizer::Options{1, "/nonexistent/tessdata", "eng"});
    EXPECT_THROW(missing.recognize(oneWord), std::runtime_error);
    TesseractRecognizer reading;
    EXPECT_FALSE(reading.recognize(lines).empty());
  }
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string said;
  std::rewind(captured);
  for (int c = std::fgetc(captured); c != EOF; c = std::fgetc(captured)) {
    said.push_back(static_cast<char>(c));
  }
  std::fclose(captured);
  EXPECT_EQ(said, "");
}

}  // namespace
}  // namespace tallyvane

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
