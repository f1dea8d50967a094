#include "app/calendar/TileBackdrops.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tallyvane {
namespace {

QImage draw(const TileBackdrops::Look& look) {
  const qreal ratio = look.scale / 100.0;
  QImage image(QSize(static_cast<int>(std::ceil(look.size.width() * ratio)),
                     static_cast<int>(std::ceil(look.size.height() * ratio))),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF tile(QPointF(0, 0), QSizeF(look.size));
  QPainterPath shape;
  shape.addRoundedRect(tile, look.radius, look.radius);
  painter.fillPath(shape, QColor::fromRgba(look.surface));
  painter.fillPath(shape, QColor::fromRgba(look.wash));
  // The bar: the tile's own outline clips its leading corners round.
  painter.save();
  painter.setClipPath(shape);
  painter.fillRect(QRectF(0, 0, look.barWidth, tile.height()), QColor::fromRgba(look.bar));
  painter.restore();
  QPen pen(QColor::fromRgba(look.border), look.borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const double inset = look.borderInset;
  painter.drawRoundedRect(tile.adjusted(inset, inset, -inset, -inset), look.borderRadius, look.borderRadius);
  return image;
}

}  // namespace

const QImage& TileBackdrops::backdrop(const Look& look) {
  const auto found =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.look == look; });
  if (found != entries_.end()) {
    entries_.splice(entries_.begin(), entries_, found);
    return entries_.front().image;
  }
  if (entries_.size() >= capacity) {
    entries_.pop_back();
  }
  entries_.push_front({look, draw(look)});
  return entries_.front().image;
}

std::vector<TileBackdrops::Look> TileBackdrops::looks() const {
  std::vector<Look> looks;
  for (const Entry& entry : entries_) {
    looks.push_back(entry.look);
  }
  return looks;
}

}  // namespace tallyvane
