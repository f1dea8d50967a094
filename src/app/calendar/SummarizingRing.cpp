#include "app/calendar/SummarizingRing.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/calendar/SessionCardStyle.h"

namespace tallyvane {
namespace {

// As many steps round the ring as Qt's gradient tables hold.
constexpr int steps = 1024;
constexpr double glowOpacity = 0.45 * 0.16;
// How far in from the card's edge, in points, the corners' rounding and the glow's inner edge
// reach (the radius, the glow's half width of ten points, and a point of antialiasing).
constexpr int cornerPoints = 12;

QPainterPath ringOutline(const QRectF& rect, qreal r) {
  QPainterPath path;
  path.addRoundedRect(rect, r, r);
  return path;
}

// A coverage mask the size of the glow image, the card standing `reach` in from its corner.
QImage mask(QSize pixels, qreal devicePixelRatio) {
  QImage image(pixels, QImage::Format_Alpha8);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(Qt::transparent);
  return image;
}

// Each channel of `x` times `a` / 255, two channels at a time.
QRgb byteMul(QRgb x, std::uint32_t a) {
  std::uint32_t t = (x & 0xFF00FFU) * a;
  t = ((t + ((t >> 8) & 0xFF00FFU) + 0x800080U) >> 8) & 0xFF00FFU;
  x = ((x >> 8) & 0xFF00FFU) * a;
  x = (x + ((x >> 8) & 0xFF00FFU) + 0x800080U) & 0xFF00FF00U;
  return x | t;
}

// The step round the ring that a turn of `angle` degrees moves every pixel by.
int shiftFor(double angle) {
  if (!std::isfinite(angle)) {
    return 0;
  }
  const double turns = angle / 360;
  return static_cast<int>(std::lround((turns - std::floor(turns)) * steps)) % steps;
}

const std::array<QRgb, steps>& table() {
  static const std::array<QRgb, steps> colours = [] {
    std::array<QRgb, steps> made{};
    for (int i = 0; i < steps; ++i) {
      made[static_cast<std::size_t>(i)] = SummarizingRing::colourAt(static_cast<double>(i) / steps);
    }
    return made;
  }();
  return colours;
}

}  // namespace

int SummarizingRing::reachPixels(qreal devicePixelRatio) {
  return static_cast<int>(std::ceil(reach * devicePixelRatio));
}

SummarizingRing::Key SummarizingRing::keyFor(QSizeF size, qreal devicePixelRatio) {
  return {static_cast<int>(std::lround(std::clamp(size.width(), 1.0, 16384.0))),
          static_cast<int>(std::lround(std::clamp(size.height(), 1.0, 16384.0))),
          static_cast<int>(std::lround(std::clamp(devicePixelRatio, 0.25, 8.0) * 100))};
}

QRgb SummarizingRing::colourAt(double turn) {
  const std::array<QColor, 7> flow = SessionCardStyle::flow();
  const double position = std::clamp(turn, 0.0, 1.0) * static_cast<double>(flow.size() - 1);
  const auto index = std::min(static_cast<std::size_t>(position), flow.size() - 2);
  const double f = position - static_cast<double>(index);
  const QRgb from = flow[index].rgb();
  const QRgb to = flow[index + 1].rgb();
  const auto mix = [f](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
  return qRgb(mix(qRed(from), qRed(to)), mix(qGreen(from), qGreen(to)), mix(qBlue(from), qBlue(to)));
}

void SummarizingRing::Picture::make(QSize whole, int bandThickness, qreal devicePixelRatio) {
  size = whole;
  const int w = whole.width();
  const int h = whole.height();
  // A picture too small for bands between its corners is one band.
  thickness = 2 * bandThickness < w && 2 * bandThickness < h ? bandThickness : h;
  const int t = thickness;
  const int middle = h - std::min(2 * t, h);
  pixels.assign(static_cast<std::size_t>(w * std::min(2 * t, h) + 2 * t * middle), 0);
  bands.clear();
  const auto add = [&](std::int64_t offset, QSize pixelSize, QPoint at) {
    QImage image(reinterpret_cast<uchar*>(pixels.data() + offset), pixelSize.width(), pixelSize.height(),
                 static_cast<qsizetype>(pixelSize.width()) * 4, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    bands.push_back({std::move(image), QPointF(at) / devicePixelRatio});
  };
  if (t == h) {
    add(0, whole, QPoint(0, 0));
    return;
  }
  add(offsetOf(0, 0), QSize(w, t), QPoint(0, 0));
  add(offsetOf(0, h - t), QSize(w, t), QPoint(0, h - t));
  add(offsetOf(0, t), QSize(t, middle), QPoint(0, t));
  add(offsetOf(w - t, t), QSize(t, middle), QPoint(w - t, t));
}

std::int64_t SummarizingRing::Picture::offsetOf(int x, int y) const {
  const std::int64_t w = size.width();
  const int h = size.height();
  const int t = thickness;
  if (y < t) {
    return y * w + x;
  }
  if (y >= h - t) {
    return (t + y - (h - t)) * w + x;
  }
  const std::int64_t sides = 2 * t * w;
  const std::int64_t middle = h - 2 * t;
  if (x < t) {
    return sides + (y - t) * t + x;
  }
  if (x >= w - t) {
    return sides + middle * t + (y - t) * t + (x - (w - t));
  }
  return -1;
}

void SummarizingRing::Picture::draw(QPainter& painter, QPointF topLeft) const {
  for (const Band& band : bands) {
    painter.drawImage(topLeft + band.at, band.image);
  }
}

QImage SummarizingRing::Picture::image() const {
  QImage whole(size, QImage::Format_ARGB32_Premultiplied);
  whole.fill(Qt::transparent);
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(whole.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const std::int64_t offset = offsetOf(x, y);
      if (offset >= 0) {
        row[x] = pixels[static_cast<std::size_t>(offset)];
      }
    }
  }
  if (!bands.empty()) {
    whole.setDevicePixelRatio(bands.front().image.devicePixelRatio());
  }
  return whole;
}

SummarizingRing::Outline& SummarizingRing::outline(QSizeF size, qreal devicePixelRatio) {
  const Key key = keyFor(size, devicePixelRatio);
  const auto found =
      std::find_if(outlines_.begin(), outlines_.end(), [&](const Outline& o) { return o.key == key; });
  if (found != outlines_.end()) {
    outlines_.splice(outlines_.begin(), outlines_, found);
    return outlines_.front();
  }
  // Sizes seen while transient go into a list of their own, which a frame's several cards share.
  std::list<Outline>& into = transient_ ? passing_ : outlines_;
  if (transient_) {
    const auto passing =
        std::find_if(passing_.begin(), passing_.end(), [&](const Outline& o) { return o.key == key; });
    if (passing != passing_.end()) {
      passing_.splice(passing_.begin(), passing_, passing);
      return passing_.front();
    }
  }
  if (into.size() >= (transient_ ? transientCapacity : capacity)) {
    into.pop_back();
  }
  return build(into.emplace_front(), key);
}

SummarizingRing::Outline& SummarizingRing::build(Outline& made, Key key) {
  made.key = key;

  // Draw the card's shapes once, the way the card and the timeline draw them, and read back what
  // each pixel is covered by. Between its rounded corners an outline is the same in every row and
  // column, so the shapes are drawn on a card shortened to its corners and one point between them,
  // on whole-pixel scales, and that point's pixels stand for the whole straight stretch: a new
  // height or width costs the outline's length, not the card's area.
  const qreal ratio = key.scale / 100.0;
  const int margin = reachPixels(ratio);
  const QSize cardPixels(static_cast<int>(std::ceil(key.width * ratio)),
                         static_cast<int>(std::ceil(key.height * ratio)));
  const QSize glowPixels = cardPixels + QSize(2 * margin, 2 * margin);
  const bool shortened = key.scale % 100 == 0;
  const auto corner = static_cast<int>(std::ceil(cornerPoints * ratio));
  const auto drawnLength = [shortened](int points) {
    return shortened ? std::min(points, 2 * cornerPoints + 1) : points;
  };
  const QSizeF drawnCard(drawnLength(key.width), drawnLength(key.height));
  const QSize drawnPixels = QSize(static_cast<int>(std::ceil(drawnCard.width() * ratio)),
                                  static_cast<int>(std::ceil(drawnCard.height() * ratio))) +
                            QSize(2 * margin, 2 * margin);
  const QRectF card(QPointF(margin / ratio, margin / ratio), drawnCard);
  QImage outer = mask(drawnPixels, ratio);
  QImage inner = mask(drawnPixels, ratio);
  QImage glow = mask(drawnPixels, ratio);
  {
    QPainter painter(&outer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ringOutline(card, cornerRadius), Qt::black);
  }
  {
    QPainter painter(&inner);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(
        ringOutline(card.adjusted(ringWidth, ringWidth, -ringWidth, -ringWidth), cornerRadius - ringWidth),
        Qt::black);
  }
  {
    // A soft glow of ten points around the ring, built from widening translucent outlines.
    QPainter painter(&glow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (int i = 5; i >= 1; --i) {
      painter.setOpacity(glowOpacity);
      painter.setPen(QPen(Qt::black, 4.0 * i, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.drawRoundedRect(card, cornerRadius, cornerRadius);
    }
  }
  // Where a pixel of the full outline was drawn: its own place near the corners, the straight
  // stretch's first pixel between them.
  const int edge = margin + corner;
  const auto drawnAt = [edge](int at, int full, int drawn) {
    return full == drawn || at < edge ? at : at >= full - edge ? at - (full - drawn) : edge;
  };

  // The pictures hold what the loop below visits: the rows down to the corners' end at the top and
  // bottom, the columns in to it at the sides.
  made.ring.picture.make(cardPixels, corner, ratio);
  made.glow.picture.make(glowPixels, edge, ratio);

  // Qt's conical gradient samples at pixel centres and runs counter-clockwise on the screen.
  const double centreX = margin + key.width * ratio / 2;
  const double centreY = margin + key.height * ratio / 2;
  for (int y = 0; y < glowPixels.height(); ++y) {
    const int drawnY = drawnAt(y, glowPixels.height(), drawnPixels.height());
    const std::uint8_t* covering = outer.constScanLine(drawnY);
    const std::uint8_t* insides = inner.constScanLine(drawnY);
    const std::uint8_t* glowing = glow.constScanLine(drawnY);
    // Away from the top and bottom only the sides hold anything: the card covers the rest.
    const bool sidesOnly = y >= edge && y < glowPixels.height() - edge;
    for (int x = 0; x < glowPixels.width(); ++x) {
      if (sidesOnly && x == edge) {
        x = std::max(x, glowPixels.width() - edge);
      }
      const int drawnX = drawnAt(x, glowPixels.width(), drawnPixels.width());
      const std::uint8_t covered = covering[drawnX];
      const std::uint8_t inside = insides[drawnX];
      const std::uint8_t glowLevel = glowing[drawnX];
      const bool onRing = covered > 0 && inside < 255;
      const bool inGlow = glowLevel > 0 && covered < 255;
      if (!onRing && !inGlow) {
        continue;
      }
      const double angle = std::atan2(y + 0.5 - centreY, x + 0.5 - centreX);
      double turn = -angle / (2 * std::numbers::pi);
      turn -= std::floor(turn);
      const auto step = static_cast<std::uint16_t>(std::lround(turn * steps) % steps);
      const int cardX = x - margin;
      const int cardY = y - margin;
      if (onRing && cardX >= 0 && cardY >= 0 && cardX < cardPixels.width() && cardY < cardPixels.height()) {
        made.ring.pixels.push_back(
            {static_cast<std::uint32_t>(made.ring.picture.offsetOf(cardX, cardY)), step, covered, inside});
      }
      if (inGlow) {
        made.glow.pixels.push_back(
            {static_cast<std::uint32_t>(made.glow.picture.offsetOf(x, y)), step, glowLevel, 0});
      }
    }
  }
  return made;
}

const SummarizingRing::Picture& SummarizingRing::paint(Part& part, double angle, QRgb surface) {
  // Cards of one size share the picture: the cards painted in one frame stand at one turn.
  const int shift = shiftFor(angle);
  if (shift == part.shift && surface == part.surface) {
    return part.picture;
  }
  part.shift = shift;
  part.surface = surface;
  const std::array<QRgb, steps>& colours = table();
  QRgb* pixels = part.picture.pixels.data();
  for (const Pixel& p : part.pixels) {
    const QRgb colour = colours[static_cast<std::size_t>((p.step + shift) % steps)];
    // The surface's edge lies over the ring's inner edge, as when the card is filled and covered.
    const QRgb mixed = p.inner == 0 ? colour : byteMul(colour, 255U - p.inner) + byteMul(surface, p.inner);
    pixels[p.offset] = byteMul(mixed | 0xFF000000U, p.coverage);
  }
  return part.picture;
}

const SummarizingRing::Picture& SummarizingRing::ring(QSizeF size, qreal devicePixelRatio, double angle,
                                                      QColor surface) {
  return paint(outline(size, devicePixelRatio).ring, angle, surface.rgb() | 0xFF000000U);
}

const SummarizingRing::Picture& SummarizingRing::glow(QSizeF size, qreal devicePixelRatio, double angle) {
  return paint(outline(size, devicePixelRatio).glow, angle, 0);
}

void SummarizingRing::setTransient(bool transient) {
  transient_ = transient;
  if (!transient) {
    passing_.clear();
  }
}

std::vector<SummarizingRing::Key> SummarizingRing::keys() const {
  std::vector<Key> keys;
  for (const Outline& o : outlines_) {
    keys.push_back(o.key);
  }
  return keys;
}

}  // namespace tallyvane
