#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallyvane {

// A window screenshot handed to text recognition: 32-bit pixels, byte order B, G, R, A (or X),
// rows top to bottom without padding.
struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  bool operator==(const ScreenImage&) const = default;
};

// One block of text an engine found. Coordinates are normalised to 0...1 with the origin at the
// lower left, so a larger `midY` is higher in the image.
struct RecognizedTextBox {
  double midY = 0;
  double minX = 0;
  // The engine's single best reading; absent when it has none.
  std::optional<std::string> bestCandidate;

  bool operator==(const RecognizedTextBox&) const = default;
};

// A text recognition engine. An instance is used by one thread at a time; the capture keeps one
// per worker thread.
class TextRecognizer {
 public:
  virtual ~TextRecognizer() = default;
  // The boxes in the engine's own order. Throws when the engine fails to read the image.
  virtual std::vector<RecognizedTextBox> recognize(const ScreenImage& image) = 0;
};

}  // namespace tallyvane
