#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "app/autotrack/ApplicationIconLocator.h"
#include "support/TemporaryFolder.h"

namespace tallyvane::testing {

// A data folder of desktop entries and icons, and a pixmap folder, made for one test.
class IconFixture {
 public:
  IconFixture() {
    std::filesystem::create_directories(data() / "applications");
    std::filesystem::create_directories(pixmaps());
  }

  std::filesystem::path data() const { return folder_ / "data"; }
  std::filesystem::path pixmaps() const { return folder_ / "pixmaps"; }
  ApplicationIconLocator locator() const { return ApplicationIconLocator({data()}, {pixmaps()}); }

  static void write(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // applications/<id>.desktop naming `icon` (no Icon line when empty).
  void entry(const std::string& id, const std::string& icon, const std::string& extra = {}) const {
    std::string text = "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=true\n";
    if (!icon.empty()) {
      text += "Icon=" + icon + "\n";
    }
    write(data() / "applications" / (id + ".desktop"), text + extra);
  }

  // A square PNG of `side` pixels: `color` in the middle, transparent around it.
  static void pngIcon(const std::filesystem::path& path, int side, QColor color) {
    std::filesystem::create_directories(path.parent_path());
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.fillRect(side / 4, side / 4, side / 2, side / 2, color);
    }
    image.setText("Comment", "made by a test");
    image.save(QString::fromStdString(path.string()), "png");
  }

  void themeIcon(const std::string& name, QColor color, int side = 128) const {
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    pngIcon(data() / "icons" / "hicolor" / size / "apps" / (name + ".png"), side, color);
  }

  void svgIcon(const std::string& name, const std::string& fill) const {
    write(
        data() / "icons" / "hicolor" / "scalable" / "apps" / (name + ".svg"),
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><circle cx="16" cy="16" r="8" fill=")" +
            fill + R"("/></svg>)");
  }

  // An application with a PNG icon in the theme.
  void application(const std::string& id, QColor color = Qt::red) const {
    entry(id, id);
    themeIcon(id, color);
  }

 private:
  TemporaryFolder folder_;
};

}  // namespace tallyvane::testing
