#include "app/calendar/TileBackdrops.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tallyvane {
namespace {

constexpr int narrow = 2 * TileBackdrops::end + 1;

void paint(QPainter& painter, QRectF tile, const TileBackdrops::Look& look) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(tile.topLeft());
  tile.moveTo(0, 0);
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
  painter.restore();
}

QImage picture(const TileBackdrops::Look& look) {
  const int ratio = look.scale / 100;
  QImage image(QSize(narrow * ratio, look.height * ratio), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint(painter, QRectF(0, 0, narrow, look.height), look);
  return image;
}

}  // namespace

void TileBackdrops::Look::setBorder(bool selected, QRgb ink, QRgb line, double lineRadius) {
  border = selected ? ink : line;
  borderWidth = selected ? 2 : 0.75;
  borderInset = borderWidth / 2;
  borderRadius = selected ? radius - 1 : lineRadius;
}

const QImage& TileBackdrops::backdrop(const Look& look) {
  const auto found =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.look == look; });
  if (found != entries_.end()) {
    entries_.splice(entries_.begin(), entries_, found);
    return entries_.front().image;
  }
  entries_.push_front({look, picture(look)});
  bytes_ += entries_.front().image.sizeInBytes();
  while (entries_.size() > 1 && (entries_.size() > capacity || bytes_ > budget)) {
    bytes_ -= entries_.back().image.sizeInBytes();
    entries_.pop_back();
  }
  return entries_.front().image;
}

void TileBackdrops::draw(QPainter& painter, const QRectF& tile, const Look& look) {
  if (tile.width() < narrow || look.scale % 100 != 0 || look.height <= 0) {
    paint(painter, tile, look);
    return;
  }
  const QImage& image = backdrop(look);
  const int ratio = look.scale / 100;
  const double height = look.height;
  painter.save();
  // The middle column is the same all the way along: stretching it needs no smoothing.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRectF(tile.left(), tile.top(), end, height), image,
                    QRectF(0, 0, end * ratio, height * ratio));
  painter.drawImage(QRectF(tile.left() + end, tile.top(), tile.width() - 2 * end, height), image,
                    QRectF(end * ratio, 0, ratio, height * ratio));
  painter.drawImage(QRectF(tile.right() - end, tile.top(), end, height), image,
                    QRectF((end + 1) * ratio, 0, end * ratio, height * ratio));
  painter.restore();
}

std::vector<TileBackdrops::Look> TileBackdrops::looks() const {
  std::vector<Look> looks;
  for (const Entry& entry : entries_) {
    looks.push_back(entry.look);
  }
  return looks;
}

}  // namespace tallyvane
