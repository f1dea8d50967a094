#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tallyvane {

// A screenshot's bytes, shared and never changed once made: copying a screenshot (the capture
// hands back its last one for a window that did not change) copies no pixels.
class PixelBytes {
 public:
  PixelBytes() = default;
  // Implicit, so a screenshot is written as its size and its bytes.
  PixelBytes(std::vector<std::uint8_t> bytes)  // NOLINT(google-explicit-constructor)
      : PixelBytes(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))) {}
  // `size` bytes at `data`, which `owner` holds and keeps unchanged: a platform's own image is
  // used where it lies instead of being copied out.
  PixelBytes(std::shared_ptr<const void> owner, const std::uint8_t* data, std::size_t size)
      : owner_(std::move(owner)), data_(data), size_(size) {}

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint8_t operator[](std::size_t index) const { return data_[index]; }
  std::uint8_t at(std::size_t index) const {
    if (index >= size_)
      throw std::out_of_range("No pixel byte at this index.");
    return data_[index];
  }

  bool operator==(const PixelBytes& other) const {
    return (data_ == other.data_ && size_ == other.size_) ||
           std::equal(data_, data_ + size_, other.data_, other.data_ + other.size_);
  }

 private:
  explicit PixelBytes(const std::shared_ptr<const std::vector<std::uint8_t>>& bytes)
      : PixelBytes(bytes, bytes->data(), bytes->size()) {}

  std::shared_ptr<const void> owner_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// A window screenshot handed to text recognition: 32-bit pixels, byte order B, G, R, A (or X),
// rows top to bottom without padding.
struct ScreenImage {
  int width = 0;
  int height = 0;
  PixelBytes pixels;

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
