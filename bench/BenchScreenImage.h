#pragma once

#include <QImage>
#include <cstring>

#include "evidence/TextRecognizer.h"

namespace tallyvane::bench {

// A drawn picture (Format_RGB32) as the screenshot the capture hands to text recognition.
inline ScreenImage toScreenImage(const QImage& image) {
  ScreenImage result{image.width(), image.height(), {}};
  const auto rowBytes = static_cast<std::size_t>(image.width()) * 4;
  result.pixels.resize(rowBytes * static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(result.pixels.data() + rowBytes * static_cast<std::size_t>(y), image.constScanLine(y),
                rowBytes);
  }
  return result;
}

}  // namespace tallyvane::bench
