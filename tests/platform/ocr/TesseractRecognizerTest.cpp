#include "platform/ocr/TesseractRecognizer.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "evidence/ScreenText.h"

namespace tallyvane {
namespace {

struct Placed {
  int x;
  int y;
  const char* text;
};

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
  ScreenImage result{width, height, {}};
  result.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    std::memcpy(result.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4,
                image.constScanLine(y), static_cast<std::size_t>(width) * 4);
  }
  return result;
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
  recognizer.release();
  EXPECT_EQ(recognizer.recognize(image), first);
}

TEST(TesseractRecognizerTest, ReadsLightTextOnDarkAndNothingOnAnEmptyPage) {
  TesseractRecognizer recognizer(TesseractRecognizer::Options{2, {}, "eng"});
  EXPECT_EQ(ScreenText::recognizedText(recognizer.recognize(page(600, 200, {{30, 100, "NIGHT OWL"}}, true))),
            "NIGHT OWL");
  EXPECT_TRUE(recognizer.recognize(page(600, 200, {})).empty());
}

TEST(TesseractRecognizerTest, BandsBeginOnlyAtBlankRows) {
  struct Row {
    const char* name;
    int height;
    std::vector<std::pair<int, int>> inked;  // rows [first, last) with ink
    std::size_t bands;
    std::vector<int> starts;
  };
  const Row rows[] = {
      // Cuts fall in the middle of the blank run nearest to each even share.
      {"blank runs around the shares", 400, {{10, 20}, {150, 160}, {290, 300}}, 4, {0, 99, 224, 325}},
      {"a share inside ink moves to the run beside it", 400, {{40, 111}, {130, 400}}, 4, {0, 120}},
      {"ink everywhere gives one band", 400, {{0, 400}}, 4, {0}},
      {"too short to share", 80, {{10, 20}}, 4, {0}},
      {"one engine", 400, {{10, 20}}, 1, {0}},
  };
  for (const Row& row : rows) {
    const int width = 50;
    std::vector<std::uint8_t> gray(static_cast<std::size_t>(width * row.height), 255);
    for (const auto& [first, last] : row.inked) {
      for (int y = first; y < last; ++y) {
        gray[static_cast<std::size_t>(y * width + 7)] = 0;
      }
    }
    EXPECT_EQ(TesseractRecognizer::bandStarts(gray, width, row.height, row.bands), row.starts) << row.name;
  }
}

TEST(TesseractRecognizerTest, MissingModelAndEmptyImageFail) {
  TesseractRecognizer missing(TesseractRecognizer::Options{1, "/nonexistent/tessdata", "eng"});
  EXPECT_THROW(missing.recognize(page(200, 100, {{10, 50, "X"}})), std::runtime_error);
  EXPECT_THROW(missing.recognize(ScreenImage{}), std::invalid_argument);
}

}  // namespace
}  // namespace tallyvane

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
