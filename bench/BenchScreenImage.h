#pragma once

#include <QImage>
#include <cstring>
#include <utility>
#include <vector>

#include "evidence/TextRecognizer.h"

namespace tallyvane::bench {

// A drawn picture (Format_RGB32) as the screenshot the capture hands to text recognition.
inline ScreenImage toScreenImage(const QImage& image) {
  const auto rowBytes = static_cast<std::size_t>(image.width()) * 4;
  std::vector<std::uint8_t> bytes(rowBytes * static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(bytes.data() + rowBytes * static_cast<std::size_t>(y), image.constScanLine(y), rowBytes);
  }
  return ScreenImage{image.width(), image.height(), std::move(bytes)};
}

}  // namespace tallyvane::bench
