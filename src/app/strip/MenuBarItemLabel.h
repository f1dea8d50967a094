#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include "strip/MenuBarItem.h"

namespace tallyvane {

// An item's symbol and title on a capsule: the palette's entries and the picture under the pointer
// while an item is dragged. Always at its ideal size.
class MenuBarItemLabel final : public QWidget {
 public:
  MenuBarItemLabel(MenuBarItem item, const QString& title, QWidget* parent = nullptr);

  MenuBarItem item() const { return item_; }
  QString title() const { return title_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The label as drawn on its own, for drag previews.
  static QPixmap picture(MenuBarItem item, const QString& title, const QWidget& style);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MenuBarItem item_;
  QString title_;
};

}  // namespace tallyvane
