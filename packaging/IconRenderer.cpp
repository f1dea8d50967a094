// Draws the application's icon at the hicolor theme's sizes for the package:
// tallyvane-icons <folder> <name> writes <folder>/<size>x<size>/apps/<name>.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "app/onboarding/ApplicationIcon.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tallyvane-icons <folder> <name>\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      tallyvane::ApplicationIcon::draw(painter, QRectF(0, 0, size, size));
    }
    const QString sized = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    if (!QDir().mkpath(sized) || !image.save(sized + QLatin1Char('/') + name + QStringLiteral(".png"))) {
      std::fprintf(stderr, "tallyvane-icons: cannot write %s\n", qPrintable(sized));
      return 1;
    }
  }
  return 0;
}
