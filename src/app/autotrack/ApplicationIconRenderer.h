#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include <QImage>

namespace tallyvane::ApplicationIconRenderer {

// Icons are drawn at the size they are uploaded at, so each PNG stays small.
inline constexpr int pixelSize = 64;
// Icon files larger than this are not read: no application icon needs more.
inline constexpr std::size_t maximumFileBytes = 4 * 1024 * 1024;
// Raster icons wider or taller than this are not decoded.
inline constexpr int maximumSourceSide = 4096;

// The icon file (PNG or SVG, told apart by content) drawn into a 64 by 64 image, 8 bits per
// component, RGBA with premultiplied alpha, in sRGB, keeping its aspect ratio and centred. Nothing
// when the file cannot be read or drawn. Uses only QImage painting and QSvgRenderer, so it may run
// on any thread.
std::optional<QImage> render(const std::filesystem::path& file);

// The image encoded as PNG with no properties beyond the picture: the chunks IHDR, sRGB (the
// image's colour space), IDAT and IEND only; the writer's text, resolution, gamma and profile
// chunks are left out. Nothing when encoding fails.
std::optional<std::vector<std::uint8_t>> png(const QImage& image);

// A plain application icon drawn in code, for applications whose own icon is not found: a rounded
// window with a title bar, in neutral greys, 64 by 64 like the others.
QImage genericIcon();

}  // namespace tallyvane::ApplicationIconRenderer
