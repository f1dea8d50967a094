#include "app/autotrack/ApplicationIconRenderer.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace tallyvane::ApplicationIconRenderer {
namespace {

constexpr std::string_view pngSignature = "\x89PNG\r\n\x1a\n";
// Length 1, "sRGB", rendering intent 0 (perceptual), CRC-32 of type and data.
constexpr std::array<std::uint8_t, 13> srgbChunk = {0x00, 0x00, 0x00, 0x01, 0x73, 0x52, 0x47,
                                                    0x42, 0x00, 0xAE, 0xCE, 0x1C, 0xE9};

std::optional<QByteArray> readBounded(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    return std::nullopt;
  }
  QByteArray bytes(static_cast<qsizetype>(maximumFileBytes + 1), '\0');
  stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const auto length = static_cast<qsizetype>(stream.gcount());
  if (length == 0 || static_cast<std::size_t>(length) > maximumFileBytes) {
    return std::nullopt;
  }
  bytes.truncate(length);
  return bytes;
}

QImage emptyCanvas() {
  QImage canvas(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  return canvas;
}

// The square canvas's rectangle that holds a picture of this size, aspect kept and centred.
QRectF fitted(QSizeF size) {
  if (size.width() <= 0 || size.height() <= 0) {
    return QRectF(0, 0, pixelSize, pixelSize);
  }
  const QSizeF scaled = size.scaled(QSizeF(pixelSize, pixelSize), Qt::KeepAspectRatio);
  return QRectF((pixelSize - scaled.width()) / 2, (pixelSize - scaled.height()) / 2, scaled.width(),
                scaled.height());
}

QImage finished(QImage canvas) {
  QImage image = canvas.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  image.setColorSpace(QColorSpace(QColorSpace::SRgb));
  return image;
}

std::optional<QImage> renderSvg(const QByteArray& bytes) {
  // Compressed SVG is refused: its inflated size is not bounded by the file's.
  if (bytes.startsWith("\x1f\x8b")) {
    return std::nullopt;
  }
  QSvgRenderer renderer(bytes);
  if (!renderer.isValid()) {
    return std::nullopt;
  }
  QImage canvas = emptyCanvas();
  {
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box = renderer.viewBoxF();
    renderer.render(&painter, fitted(box.isValid() ? box.size() : QSizeF(renderer.defaultSize())));
  }
  return finished(std::move(canvas));
}

std::optional<QImage> renderRaster(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > maximumSourceSide || size.height() > maximumSourceSide) {
    return std::nullopt;
  }
  QImage source = reader.read();
  if (source.isNull()) {
    return std::nullopt;
  }
  if (source.colorSpace().isValid() && source.colorSpace() != QColorSpace(QColorSpace::SRgb)) {
    // Colour conversion works on true-colour pixels, not on a palette.
    source = source.convertToFormat(QImage::Format_ARGB32);
    source.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
  }
  QImage canvas = emptyCanvas();
  {
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(fitted(QSizeF(source.size())), source);
  }
  return finished(std::move(canvas));
}

bool looksLikeSvg(const QByteArray& bytes) {
  const QByteArray head = bytes.left(1024);
  return head.contains("<svg") || head.contains("<?xml") || head.startsWith("\x1f\x8b");
}

std::uint32_t bigEndian(const char* bytes) {
  std::uint32_t value = 0;
  for (int index = 0; index < 4; ++index) {
    value = (value << 8) | static_cast<std::uint8_t>(bytes[index]);
  }
  return value;
}

}  // namespace

std::optional<QImage> render(const std::filesystem::path& file) {
  const std::optional<QByteArray> bytes = readBounded(file);
  if (!bytes) {
    return std::nullopt;
  }
  if (bytes->startsWith(QByteArray(pngSignature.data(), static_cast<qsizetype>(pngSignature.size())))) {
    return renderRaster(*bytes);
  }
  return looksLikeSvg(*bytes) ? renderSvg(*bytes) : renderRaster(*bytes);
}

std::optional<std::vector<std::uint8_t>> png(const QImage& image) {
  // The writer would describe a colour space with a full ICC profile; the pixels are sRGB, which
  // the small sRGB chunk below says instead.
  QImage plain = image;
  plain.setColorSpace(QColorSpace());
  QByteArray encoded;
  {
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly)) {
      return std::nullopt;
    }
    QImageWriter writer(&buffer, "png");
    if (!writer.write(plain)) {
      return std::nullopt;
    }
  }
  if (!encoded.startsWith(QByteArray(pngSignature.data(), static_cast<qsizetype>(pngSignature.size())))) {
    return std::nullopt;
  }
  // Only the picture's own chunks, in the writer's order, with sRGB right after the header.
  std::vector<std::uint8_t> result(pngSignature.begin(), pngSignature.end());
  auto at = static_cast<std::size_t>(pngSignature.size());
  const auto total = static_cast<std::size_t>(encoded.size());
  bool ended = false;
  while (!ended && at + 12 <= total) {
    const char* chunk = encoded.constData() + at;
    const std::size_t length = bigEndian(chunk);
    if (length > total - at - 12) {
      return std::nullopt;
    }
    const std::string_view type(chunk + 4, 4);
    if (type == "IHDR" || type == "IDAT" || type == "IEND") {
      result.insert(result.end(), chunk, chunk + length + 12);
    }
    if (type == "IHDR") {
      result.insert(result.end(), srgbChunk.begin(), srgbChunk.end());
    }
    ended = type == "IEND";
    at += length + 12;
  }
  if (!ended) {
    return std::nullopt;
  }
  return result;
}

QImage genericIcon() {
  QImage canvas = emptyCanvas();
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(6.5, 10.5, 51, 43);
    QPainterPath outline;
    outline.addRoundedRect(frame, 7, 7);
    painter.fillPath(outline, QColor(0xF2, 0xF2, 0xF0));
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), 11), QColor(0x8E, 0x8C, 0x85));
    painter.restore();
    painter.setPen(QPen(QColor(0x6E, 0x6C, 0x64), 1.5));
    painter.drawPath(outline);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF2, 0xF2, 0xF0));
    for (int dot = 0; dot < 3; ++dot) {
      painter.drawEllipse(QPointF(13.5 + dot * 6, 16), 2, 2);
    }
    painter.setBrush(QColor(0xC8, 0xC6, 0xBE));
    painter.drawRoundedRect(QRectF(14, 28, 36, 4), 2, 2);
    painter.drawRoundedRect(QRectF(14, 36, 26, 4), 2, 2);
  }
  return finished(std::move(canvas));
}

}  // namespace tallyvane::ApplicationIconRenderer
