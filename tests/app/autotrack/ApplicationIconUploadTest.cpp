#include "app/autotrack/ApplicationIconUpload.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <QColorSpace>
#include <QImage>

#include "IconFixture.h"
#include "app/autotrack/ApplicationIconCache.h"
#include "app/autotrack/ApplicationIconRenderer.h"

namespace tallyvane {
namespace {

using testing::IconFixture;

std::uint32_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

std::vector<std::string> chunkTypes(const std::vector<std::uint8_t>& png) {
  std::vector<std::string> types;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    types.emplace_back(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    at += bigEndian(png, at) + 12;
  }
  EXPECT_EQ(at, png.size());
  return types;
}

QImage decoded(const std::vector<std::uint8_t>& png) {
  return QImage::fromData(png.data(), static_cast<int>(png.size()), "png");
}

TEST(ApplicationIconUploadTest, PngIsA64PixelRgbaImageWithOnlyItsPictureChunks) {
  IconFixture fixture;
  fixture.application("org.example.Editor", Qt::red);

  const auto png = ApplicationIconUpload::png("org.example.Editor", fixture.locator());
  ASSERT_TRUE(png);
  ASSERT_GE(png->size(), 33u);
  EXPECT_EQ(std::string(png->begin(), png->begin() + 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(chunkTypes(*png), (std::vector<std::string>{"IHDR", "sRGB", "IDAT", "IEND"}));
  // IHDR: 64 by 64, 8 bits per component, colour type 6 (RGBA).
  EXPECT_EQ(bigEndian(*png, 16), 64u);
  EXPECT_EQ(bigEndian(*png, 20), 64u);
  EXPECT_EQ((*png)[24], 8);
  EXPECT_EQ((*png)[25], 6);

  const QImage image = decoded(*png);
  ASSERT_EQ(image.size(), QSize(64, 64));
  EXPECT_TRUE(image.hasAlphaChannel());
  EXPECT_EQ(image.colorSpace(), QColorSpace(QColorSpace::SRgb));
  EXPECT_EQ(image.pixelColor(32, 32), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
}

TEST(ApplicationIconUploadTest, ScalableIconsRenderFromSvg) {
  IconFixture fixture;
  fixture.entry("org.example.Vector", "org.example.Vector");
  fixture.svgIcon("org.example.Vector", "#0000ff");

  const auto png = ApplicationIconUpload::png("org.example.Vector", fixture.locator());
  ASSERT_TRUE(png);
  const QImage image = decoded(*png);
  ASSERT_EQ(image.size(), QSize(64, 64));
  EXPECT_EQ(image.pixelColor(32, 32), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(4, 4).alpha(), 0);
}

TEST(ApplicationIconUploadTest, IconsAreFoundWhereDesktopsKeepThem) {
  IconFixture fixture;
  IconFixture::pngIcon(fixture.data() / "elsewhere" / "absolute.png", 48, Qt::green);
  fixture.entry("org.example.Absolute", (fixture.data() / "elsewhere" / "absolute.png").string());
  fixture.entry("org.example.Pixmap", "pixmap-only.png");
  IconFixture::pngIcon(fixture.pixmaps() / "pixmap-only.png", 32, Qt::green);
  fixture.entry("firefox", "firefox");  // the identity table names it for org.mozilla.firefox
  fixture.themeIcon("firefox", Qt::green, 64);
  fixture.entry("code", "code");  // a WM_CLASS identity in its own case
  fixture.themeIcon("code", Qt::green, 256);
  fixture.entry("org.example.Hidden", "org.example.Hidden", "Hidden=true\n");
  fixture.themeIcon("org.example.Hidden", Qt::green);
  fixture.entry("org.example.NoIcon", "");
  fixture.entry("org.example.Outside", "../../secret");
  IconFixture::pngIcon(fixture.data() / "secret.png", 32, Qt::green);
  fixture.entry("org.example.Unfound", "not-in-any-theme");

  const struct {
    std::string identity;
    bool found;
  } cases[] = {
      {"org.example.Absolute", true}, {"org.example.Pixmap", true},
      {"org.mozilla.firefox", true},  {"Code", true},
      {"org.example.Hidden", false},  {"org.example.NoIcon", false},
      {"org.example.Outside", false}, {"org.example.Unfound", false},
      {"org.example.Missing", false},
  };
  for (const auto& testCase : cases) {
    const auto png = ApplicationIconUpload::png(testCase.identity, fixture.locator());
    EXPECT_EQ(png.has_value(), testCase.found) << testCase.identity;
    if (png) {
      EXPECT_EQ(decoded(*png).pixelColor(32, 32), QColor(Qt::green)) << testCase.identity;
    }
  }
}

TEST(ApplicationIconUploadTest, InvalidIdentifiersNeverReachThePath) {
  IconFixture fixture;
  // Files a path built from these identifiers would reach.
  IconFixture::write(fixture.data() / "escape.desktop", "[Desktop Entry]\nIcon=escape\n");
  fixture.themeIcon("escape", Qt::red);
  fixture.entry("org.example.Editor", "escape");
  const std::string identifiers[] = {"../escape", "applications/org.example.Editor", "", ".hidden", "a b"};
  ApplicationIconCache cache(fixture.locator());
  for (const std::string& identifier : identifiers) {
    EXPECT_TRUE(ApplicationIconLocator::desktopIds(identifier).empty()) << identifier;
    EXPECT_FALSE(fixture.locator().desktopEntry(identifier)) << identifier;
    EXPECT_FALSE(ApplicationIconUpload::png(identifier, fixture.locator())) << identifier;
    EXPECT_EQ(cache.icon(identifier), cache.genericIcon()) << identifier;
  }
}

TEST(ApplicationIconUploadTest, IconsKeepInputOrderAndSkipWhatGivesNoPng) {
  IconFixture fixture;
  fixture.application("org.example.B");
  fixture.application("org.example.A");
  const std::vector<ActivityApplicationIcon> icons = ApplicationIconUpload::icons(
      {"org.example.B", "org.example.Missing", "../x", "org.example.A"}, fixture.locator());
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].bundleId(), "org.example.B");
  EXPECT_EQ(icons[1].bundleId(), "org.example.A");
}

TEST(ApplicationIconCacheTest, UnknownApplicationsGetTheGenericIconAndKeepIt) {
  IconFixture fixture;
  fixture.application("org.example.Editor", Qt::red);
  ApplicationIconCache cache(fixture.locator());

  const QImage generic = cache.genericIcon();
  EXPECT_EQ(generic.size(), QSize(64, 64));
  EXPECT_EQ(cache.icon(std::nullopt), generic);
  EXPECT_EQ(cache.icon(std::string("org.example.Later")), generic);

  const QImage editor = cache.icon(std::string("org.example.Editor"));
  EXPECT_EQ(editor.size(), QSize(64, 64));
  EXPECT_EQ(editor.pixelColor(32, 32), QColor(Qt::red));

  // Installed after its first look-up: the cache keeps what it found then.
  fixture.application("org.example.Later", Qt::red);
  EXPECT_EQ(cache.icon(std::string("org.example.Later")), generic);
  EXPECT_EQ(ApplicationIconCache(fixture.locator()).icon(std::string("org.example.Later")), editor);
}

// Saves the generic application icon for people to look at when TALLYVANE_SCREENSHOTS names a
// folder.
TEST(ApplicationIconCacheTest, Screenshots) {
  const QString folder = qEnvironmentVariable("TALLYVANE_SCREENSHOTS");
  if (folder.isEmpty()) {
    GTEST_SKIP() << "set TALLYVANE_SCREENSHOTS to a folder to save the generic icon";
  }
  const auto png = ApplicationIconRenderer::png(ApplicationIconRenderer::genericIcon());
  ASSERT_TRUE(png);
  IconFixture::write((folder + "/application-icon-generic.png").toStdString(),
                     std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
}

}  // namespace
}  // namespace tallyvane
