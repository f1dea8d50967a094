#include "app/calendar/ButtonGlyph.h"

#include <QPainter>
#include <QPixmap>
#include <utility>

namespace tallyvane {

QIcon buttonGlyph(const QPalette& palette, qreal penWidth, const std::function<void(QPainter&)>& draw) {
  QIcon icon;
  for (const auto& [mode, group] :
       {std::pair{QIcon::Normal, QPalette::Active}, std::pair{QIcon::Disabled, QPalette::Disabled}}) {
    for (qreal ratio : {1.0, 2.0}) {
      QPixmap pixmap(QSize(14, 14) * ratio);
      pixmap.setDevicePixelRatio(ratio);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(palette.color(group, QPalette::ButtonText), penWidth, Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
      draw(painter);
      painter.end();
      icon.addPixmap(pixmap, mode);
    }
  }
  return icon;
}

}  // namespace tallyvane
