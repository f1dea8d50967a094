#include "support/app/TextContrast.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QTextEdit>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

namespace tallyvane::testing {
namespace {

struct DrawnText {
  QString text;
  QRect rect;   // what shows of it
  QRect whole;  // all of it, as if nothing clipped it
  // The widget whose paint event drew it, where the painter names one.
  QPointer<QWidget> painted;
  // The pen's colour, or each colour of its gradient.
  std::vector<QColor> inks;
  qreal opacity = 1;
};

std::vector<QColor> inks(const QPen& pen) {
  const QGradient* gradient = pen.brush().gradient();
  if (gradient == nullptr)
    return {pen.color()};
  std::vector<QColor> colours;
  for (const QGradientStop& stop : gradient->stops())
    colours.push_back(stop.second);
  return colours;
}

// Draws nothing; keeps each text the painter hands it, where it lands on the device and in what.
class TextRecordingEngine final : public QPaintEngine {
 public:
  TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  std::vector<DrawnText> drawn;

  bool begin(QPaintDevice*) override {
    pen_ = QPen();
    transform_ = QTransform();
    opacity_ = 1;
    return true;
  }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState& now) override {
    const QPaintEngine::DirtyFlags dirty = now.state();
    if (dirty & QPaintEngine::DirtyPen)
      pen_ = now.pen();
    if (dirty & QPaintEngine::DirtyTransform)
      transform_ = now.transform();
    if (dirty & QPaintEngine::DirtyOpacity)
      opacity_ = now.opacity();
  }

  void drawTextItem(const QPointF& origin, const QTextItem& item) override {
    const QRectF local(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    const QRect whole = transform_.mapRect(local).toAlignedRect();
    QRegion placed(whole);
    // Only what the painted widget shows of it: the rest is clipped away.
    if (!systemClip().isEmpty())
      placed = placed.intersected(systemClip());
    if (placed.isEmpty() || item.text().trimmed().isEmpty())
      return;
    QWidget* widget = nullptr;
    if (QPaintDevice* device = painter()->device();
        device != nullptr && device->devType() == QInternal::Widget)
      widget = static_cast<QWidget*>(device);
    drawn.push_back({item.text(), placed.boundingRect(), whole, widget, inks(pen_), opacity_});
  }

  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  void drawRects(const QRect*, int) override {}
  void drawRects(const QRectF*, int) override {}
  void drawLines(const QLine*, int) override {}
  void drawLines(const QLineF*, int) override {}
  void drawEllipse(const QRectF&) override {}
  void drawEllipse(const QRect&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPoints(const QPointF*, int) override {}
  void drawPoints(const QPoint*, int) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}

 private:
  QPen pen_;
  QTransform transform_;
  qreal opacity_ = 1;
};

// A device of the window's size and resolution, so texts are laid out as on the screen.
class TextRecordingDevice final : public QPaintDevice {
 public:
  explicit TextRecordingDevice(const QWidget& window) : window_(window) {}

  QPaintEngine* paintEngine() const override { return &engine_; }
  std::vector<DrawnText>& drawn() const { return engine_.drawn; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return window_.width();
      case PdmHeight:
        return window_.height();
      case PdmWidthMM:
        return window_.widthMM();
      case PdmHeightMM:
        return window_.heightMM();
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return INT_MAX;
      case PdmDpiX:
      case PdmPhysicalDpiX:
        return window_.logicalDpiX();
      case PdmDpiY:
      case PdmPhysicalDpiY:
        return window_.logicalDpiY();
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  const QWidget& window_;
  mutable TextRecordingEngine engine_;
};

double channel(double value) {
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

QColor over(const QColor& top, qreal alpha, const QColor& bottom) {
  const auto mix = [alpha](double a, double b) { return a * alpha + b * (1 - alpha); };
  return QColor::fromRgbF(static_cast<float>(mix(top.redF(), bottom.redF())),
                          static_cast<float>(mix(top.greenF(), bottom.greenF())),
                          static_cast<float>(mix(top.blueF(), bottom.blueF())));
}

// The most frequent colour in and just around `rect`, within what the widget painted.
QColor ground(const QImage& image, const QRect& rect) {
  std::map<QRgb, int> counts;
  const QRect around = rect.adjusted(-2, -2, 2, 2).intersected(image.rect());
  for (int y = around.top(); y <= around.bottom(); ++y) {
    for (int x = around.left(); x <= around.right(); ++x)
      ++counts[image.pixel(x, y) | 0xFF000000u];
  }
  const auto most = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == counts.end() ? QColor() : QColor::fromRgb(most->first);
}

// Placeholders show only in empty fields.
bool showsPlaceholder(const QWidget& widget) {
  for (const QWidget* at = &widget; at != nullptr; at = at->parentWidget()) {
    if (const auto* line = qobject_cast<const QLineEdit*>(at))
      return line->text().isEmpty();
    if (const auto* edit = qobject_cast<const QTextEdit*>(at))
      return edit->document()->isEmpty();
    if (at->isWindow())
      break;
  }
  return false;
}

QString describe(const QWidget& widget) {
  const QString name = widget.objectName();
  return QString::fromLatin1(widget.metaObject()->className()) +
         (name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name));
}

// Every text `window` draws, settled as the event loop leaves it (views rebuilt, widgets gone,
// nested layouts done); `image` receives the window's pixels.
std::vector<DrawnText> drawnTexts(QWidget& window, QImage* image) {
  for (int round = 0; round < 3; ++round) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (QLayout* layout = window.layout())
      layout->activate();
  }
  if (image != nullptr)
    *image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  TextRecordingDevice recorder(window);
  window.render(&recorder);
  return std::move(recorder.drawn());
}

// Whether `widget` is the viewport of a scroll area that moves its content along `axis`: where its
// scroll bar may show, and sideways in the areas named so.
bool scrolls(const QWidget& widget, Qt::Orientation axis,
             const std::vector<const QAbstractScrollArea*>& sideways) {
  const auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
  if (area == nullptr || area->viewport() != &widget)
    return false;
  const Qt::ScrollBarPolicy policy =
      axis == Qt::Horizontal ? area->horizontalScrollBarPolicy() : area->verticalScrollBarPolicy();
  return policy != Qt::ScrollBarAlwaysOff ||
         (axis == Qt::Horizontal && std::find(sideways.begin(), sideways.end(), area) != sideways.end());
}

// How many pixels of `text` lie outside `box` along `axis`.
int outside(const QRect& text, const QRect& box, Qt::Orientation axis) {
  if (axis == Qt::Horizontal)
    return std::max(0, box.left() - text.left()) + std::max(0, text.right() - box.right());
  return std::max(0, box.top() - text.top()) + std::max(0, text.bottom() - box.bottom());
}

}  // namespace

double contrastRatio(const QColor& first, const QColor& second) {
  const double a = luminance(first);
  const double b = luminance(second);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::vector<PaintedText> paintedTexts(QWidget& window) {
  QImage image;
  const std::vector<DrawnText> recorded = drawnTexts(window, &image);
  std::vector<PaintedText> texts;
  for (const DrawnText& drawn : recorded) {
    QWidget* under = window.childAt(drawn.rect.center());
    if (under == nullptr)
      under = &window;
    if (!under->isEnabled() || showsPlaceholder(*under))
      continue;
    const QRect pixels(drawn.rect.topLeft() * image.devicePixelRatio(),
                       drawn.rect.size() * image.devicePixelRatio());
    const QColor behind = ground(image, pixels);
    if (!behind.isValid())
      continue;
    // A text in a gradient is as readable as its faintest part.
    PaintedText text{drawn.text, describe(*under), drawn.rect, {}, behind, 0};
    for (const QColor& pen : drawn.inks) {
      const QColor ink = over(pen, pen.alphaF() * drawn.opacity, behind);
      const double ratio = contrastRatio(ink, behind);
      if (!text.ink.isValid() || ratio < text.ratio) {
        text.ink = ink;
        text.ratio = ratio;
      }
    }
    texts.push_back(text);
  }
  return texts;
}

void expectReadable(QWidget& window, const QString& where, const std::vector<QString>& incidental) {
  constexpr double minimum = 3.0;
  const std::vector<PaintedText> texts = paintedTexts(window);
  EXPECT_FALSE(texts.empty()) << where.toStdString() << " shows no text";
  const bool report = qEnvironmentVariableIsSet("TALLYVANE_CONTRAST_REPORT");
  for (const PaintedText& text : texts) {
    const bool placeholder = std::find(incidental.begin(), incidental.end(), text.text) != incidental.end();
    if (report &&
        (text.ratio < 4.5 || qEnvironmentVariable("TALLYVANE_CONTRAST_REPORT") == QLatin1String("all")))
      std::printf("contrast %s | %s%s | %s | %d,%d %dx%d | %s on %s | %.2f\n", qPrintable(where),
                  qPrintable(text.text), placeholder ? " (exempt)" : "", qPrintable(text.widget),
                  text.rect.x(), text.rect.y(), text.rect.width(), text.rect.height(),
                  qPrintable(text.ink.name()), qPrintable(text.ground.name()), text.ratio);
    if (placeholder)
      continue;
    EXPECT_GE(text.ratio, minimum) << where.toStdString() << ": \"" << text.text.toStdString() << "\" in "
                                   << text.widget.toStdString() << " is " << text.ink.name().toStdString()
                                   << " on " << text.ground.name().toStdString() << ", " << text.ratio
                                   << ":1";
  }
}

std::vector<CutText> cutTexts(QWidget& window, const std::vector<const QAbstractScrollArea*>& sideways) {
  // A pixel of a glyph box's edge is room the font keeps, not ink.
  constexpr int slack = 1;
  std::vector<CutText> cut;
  for (const DrawnText& drawn : drawnTexts(window, nullptr)) {
    QWidget* painted = drawn.painted ? drawn.painted.data() : window.childAt(drawn.rect.center());
    if (painted == nullptr || (painted != &window && !window.isAncestorOf(painted)))
      painted = &window;
    // What of it the widgets passed so far let show: a scrolled viewport shows only its part.
    QRect text = drawn.whole;
    for (const QWidget* at = painted; at != nullptr; at = at == &window ? nullptr : at->parentWidget()) {
      const QRect box(at->mapTo(&window, QPoint(0, 0)), at->size());
      bool cuts = false;
      for (const Qt::Orientation axis : {Qt::Horizontal, Qt::Vertical}) {
        // Only an edge that hides some of it cuts it: a widget may draw itself elsewhere.
        if (outside(text, box, axis) <= slack || outside(drawn.whole, drawn.rect, axis) <= slack)
          continue;
        if (!scrolls(*at, axis, sideways)) {
          cuts = true;
        } else if (axis == Qt::Horizontal) {
          text.setLeft(std::max(text.left(), box.left()));
          text.setRight(std::min(text.right(), box.right()));
        } else {
          text.setTop(std::max(text.top(), box.top()));
          text.setBottom(std::min(text.bottom(), box.bottom()));
        }
      }
      if (cuts) {
        cut.push_back({drawn.text, describe(*painted), describe(*at), drawn.whole, drawn.rect});
        break;
      }
    }
  }
  return cut;
}

void expectWhole(QWidget& window, const QString& where,
                 const std::vector<const QAbstractScrollArea*>& sideways) {
  for (const CutText& text : cutTexts(window, sideways)) {
    ADD_FAILURE() << where.toStdString() << ": \"" << text.text.toStdString() << "\" in "
                  << text.widget.toStdString() << " is cut by " << text.cutBy.toStdString() << ": "
                  << text.shown.width() << "x" << text.shown.height() << " of " << text.whole.width() << "x"
                  << text.whole.height() << " at " << text.whole.x() << "," << text.whole.y() << " shows";
  }
}

}  // namespace tallyvane::testing
