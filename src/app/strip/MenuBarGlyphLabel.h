#pragma once

#include <QString>
#include <QWidget>

#include "app/strip/MenuBarGlyphs.h"

namespace tallyvane {

// A symbol followed by one line of plain text, in the widget's font and the given colour.
class MenuBarGlyphLabel final : public QWidget {
 public:
  MenuBarGlyphLabel(MenuBarGlyphs::Glyph glyph, QWidget* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  void setInk(const QColor& ink);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MenuBarGlyphs::Glyph glyph_;
  QString text_;
  QColor ink_;
};

}  // namespace tallyvane
