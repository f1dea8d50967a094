#include "app/strip/MenuBarImage.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>

#include "app/strip/MenuBarSundial.h"
#include "foundation/Text.h"

namespace tallyvane {
namespace {

const QString ellipsis = QStringLiteral("\u2026");

// The edge of a panel's picture, in points. mate-panel draws the 36-pixel picture at about 17
// pixels, so thinner edges blur into the ground there.
constexpr qreal edgeWidth = 1.75;
// The mark leaves half a point free on its narrowest side already.
constexpr qreal edgeInset = edgeWidth - 0.5;

// The strip's placements are written with y growing upward from the bottom edge, as a baseline
// is naturally measured; this is the one place where they turn into the painter's downward y.
qreal downward(qreal upwardY, qreal height) {
  return height - upwardY;
}

// The longest run of whole characters that, with "…", fits `limit`; the text whole when it fits
// already or when not even the ellipsis fits.
QString truncated(const QString& text, const QFont& font, const MenuBarTextMeasure& measure) {
  const qreal limit = MenuBarTypography::greatestWidth;
  if (measure.width(text, font) <= limit) {
    return text;
  }
  const std::vector<std::string> characters = Text::characters(text.toStdString());
  std::size_t low = 0;  // fits
  std::size_t high = characters.size();
  const auto prefix = [&characters](std::size_t count) {
    std::string result;
    for (std::size_t i = 0; i < count; ++i) {
      result += characters[i];
    }
    return QString::fromStdString(result) + ellipsis;
  };
  if (measure.width(prefix(0), font) > limit) {
    return text;
  }
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    if (measure.width(prefix(middle), font) <= limit) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return prefix(low);
}

// A device on which font point sizes are logical pixels, for the glyph measurements below.
const QImage& pointDevice() {
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    MenuBarTextMeasure::usePoints(image);
    return image;
  }();
  return device;
}

// The warning triangle with its exclamation mark, centred in the glyph square.
void drawWarning(QPainter& painter, const QColor& ink) {
  constexpr qreal width = 16;
  constexpr qreal height = 14.5;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate((MenuBarSundial::side - width) / 2, (MenuBarSundial::side - height) / 2);
  QPainterPath triangle(QPointF(width / 2, 0.9));
  triangle.lineTo(width - 0.8, height - 0.8);
  triangle.lineTo(0.8, height - 0.8);
  triangle.closeSubpath();
  QPen pen(ink, 1.5);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(triangle);
  pen.setWidthF(1.7);
  painter.setPen(pen);
  painter.drawLine(QPointF(width / 2, height * 0.36), QPointF(width / 2, height * 0.6));
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawEllipse(QPointF(width / 2, height * 0.77), 0.95, 0.95);
  painter.restore();
}

// `marks` over an edge of `colour` reaching `radius` pixels beyond them: the largest of the marks'
// alphas within that distance, softened over its last pixel.
QImage withEdge(const QImage& marks, const QColor& colour, qreal radius) {
  QImage source = marks.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  source.setDevicePixelRatio(1);
  const int width = source.width();
  const int height = source.height();
  const int reach = static_cast<int>(std::ceil(radius + 0.5));
  QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      qreal alpha = 0;
      for (int dy = std::max(-reach, -y); dy <= std::min(reach, height - 1 - y); ++dy) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y + dy));
        for (int dx = std::max(-reach, -x); dx <= std::min(reach, width - 1 - x); ++dx) {
          const qreal weight = std::clamp(radius + 0.5 - std::hypot(dx, dy), 0.0, 1.0);
          alpha = std::max(alpha, qAlpha(row[x + dx]) / 255.0 * weight);
        }
      }
      QColor edge = colour;
      edge.setAlphaF(static_cast<float>(alpha));
      out.setPixelColor(x, y, edge);
    }
  }
  QPainter painter(&out);
  painter.drawImage(0, 0, source);
  painter.end();
  out.setDevicePixelRatio(marks.devicePixelRatio());
  return out;
}

}  // namespace

QColor MenuBarImage::gnomon() {
  return QColor::fromRgb(0xFF, 0x5C, 0x35);
}

MenuBarImage MenuBarImage::make(const std::vector<std::string>& segments, bool running, bool warning,
                                const MenuBarTextMeasure& measure) {
  const MenuBarTypography typography(segments, measure);
  MenuBarImage image;
  image.template_ = !running || warning;
  image.warning_ = warning;
  image.font_ = typography.font;

  qreal textWidth = 0;
  for (const std::string& row : typography.rows) {
    QString line = truncated(QString::fromStdString(row), typography.font, measure);
    textWidth = std::max(textWidth, std::ceil(measure.width(line, typography.font)));
    image.lines_.push_back({std::move(line), 0});
  }
  const qreal height = typography.rows.size() >= 2 ? twoRowHeight : oneRowHeight;
  const qreal width = image.lines_.empty() ? MenuBarSundial::side
                                           : MenuBarSundial::side + gap +
                                                 std::min(textWidth, MenuBarTypography::greatestWidth);
  image.size_ = QSize(static_cast<int>(width), static_cast<int>(height));

  const QFontMetricsF metrics(typography.font, &pointDevice());
  const auto count = static_cast<qreal>(image.lines_.size());
  for (std::size_t i = 0; i < image.lines_.size(); ++i) {
    Line& line = image.lines_[i];
    qreal upward = 0;
    if (image.lines_.size() == 1) {
      upward = std::round((height - metrics.capHeight()) / 2);
    } else {
      // Each row centred by its ink in its half of the strip, the first row in the upper half.
      const QRectF ink = metrics.tightBoundingRect(line.text);  // y downward from the baseline
      const qreal half = height / 2;
      const qreal inkBottom = -ink.bottom();  // the ink's lowest point, upward from the baseline
      upward = (count - 1 - static_cast<qreal>(i)) * half + (half - ink.height()) / 2 - inkBottom;
    }
    line.baseline = downward(upward, height);
  }
  return image;
}

std::vector<QString> MenuBarImage::lines() const {
  std::vector<QString> texts;
  for (const Line& line : lines_) {
    texts.push_back(line.text);
  }
  return texts;
}

QImage MenuBarImage::image(qreal devicePixelRatio, const QColor& ink) const {
  return paint(devicePixelRatio, ink, false);
}

QImage MenuBarImage::paint(qreal devicePixelRatio, const QColor& ink, bool edged) const {
  QImage picture(static_cast<int>(std::ceil(size_.width() * devicePixelRatio)),
                 static_cast<int>(std::ceil(size_.height() * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  MenuBarTextMeasure::usePoints(picture);
  picture.setDevicePixelRatio(devicePixelRatio);

  QPainter painter(&picture);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.save();
  const qreal inset = edged ? edgeInset : 0;
  painter.translate(inset, (size_.height() - MenuBarSundial::side) / 2 + inset);
  const qreal scale = (MenuBarSundial::side - 2 * inset) / MenuBarSundial::side;
  painter.scale(scale, scale);
  if (warning_) {
    drawWarning(painter, ink);
  } else {
    MenuBarSundial::draw(painter, ink, template_ ? ink : gnomon(), edged);
  }
  painter.restore();

  painter.setFont(font_);
  painter.setPen(ink);
  for (const Line& line : lines_) {
    painter.drawText(QPointF(MenuBarSundial::side + gap, line.baseline), line.text);
  }
  return picture;
}

QImage MenuBarImage::image(qreal devicePixelRatio) const {
  return image(devicePixelRatio, QGuiApplication::palette().color(QPalette::WindowText));
}

QImage MenuBarImage::edgedImage(qreal devicePixelRatio) const {
  return edgedImage(devicePixelRatio, QGuiApplication::palette().color(QPalette::WindowText));
}

QImage MenuBarImage::edgedImage(qreal devicePixelRatio, const QColor& ink) const {
  const QColor edge = ink.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
  return withEdge(paint(devicePixelRatio, ink, true), edge, edgeWidth * devicePixelRatio);
}

}  // namespace tallyvane
