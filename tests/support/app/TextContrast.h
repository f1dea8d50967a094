#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <vector>

class QAbstractScrollArea;
class QWidget;

namespace tallyvane::testing {

// One text as a window paints it: the colour the painter drew it in (its pen, with the painter's
// opacity laid over what is behind), the colour actually painted around it, and their WCAG
// contrast ratio.
struct PaintedText {
  QString text;
  QString widget;  // class and object name of the widget under the text
  QRect rect;      // in the window, device-independent pixels
  QColor ink;
  QColor ground;
  double ratio = 0;
};

// WCAG 2's contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const QColor& first, const QColor& second);

// Every text `window` paints where it can be seen, found by rendering it once through a device
// that records each text the painter draws (its pen, opacity and place, clipped to the painted
// widget) and once as pixels, whose most frequent colour just around the text is its ground.
// Texts of disabled widgets and the placeholders of empty fields are left out, as WCAG exempts
// them. The window is laid out first.
std::vector<PaintedText> paintedTexts(QWidget& window);

// Fails the running test for every text of `window` whose contrast is below 3:1, but for the
// `incidental` ones WCAG exempts too: a text a view shows in place of empty content, as a field's
// placeholder, or one that is part of a picture.
void expectReadable(QWidget& window, const QString& where, const std::vector<QString>& incidental = {});

// A text the edge of a widget cuts: the widget that drew it, or one around it.
struct CutText {
  QString text;
  QString widget;  // class and object name of the widget that drew it
  QString cutBy;   // the same of the widget whose edge cuts it
  QRect whole;     // all of the text, in the window
  QRect shown;     // what shows of it
};

// Every text `window` shows in part: cut by the edge of the widget that drew it or of a widget
// around that one, along an axis that widget does not scroll. A scroll area's viewport scrolls
// along each axis whose scroll bar may show, and sideways in the `sideways` areas (rows that
// scroll without a bar): a card scrolled half out of view is not cut, a row too low for its text
// is. Texts drawn wholly out of view are not shown at all. The window is laid out first.
std::vector<CutText> cutTexts(QWidget& window, const std::vector<const QAbstractScrollArea*>& sideways = {});

// Fails the running test for every text of `window` that `cutTexts` finds.
void expectWhole(QWidget& window, const QString& where,
                 const std::vector<const QAbstractScrollArea*>& sideways = {});

}  // namespace tallyvane::testing
