#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/strip/MenuBarDragging.h"
#include "strip/MenuBarItem.h"

class QGraphicsOpacityEffect;

namespace tallyvane {

class MenuBarGlyphLabel;
class MenuBarItemLabel;

// All six items, to drag into a strip or add from their context menus; an item dragged here from a
// strip leaves that strip.
class MenuBarPalette final : public QWidget {
 public:
  struct Edits {
    std::function<void(MenuBarItem, bool)> add;
    std::function<void(const MenuBarDrag&)> remove;
    std::function<void(const MenuBarDrag&)> began;
  };

  static constexpr int inset = 8;

  MenuBarPalette(MenuBarDragging& dragging, Edits edits, QWidget* parent = nullptr);

  void setProfit(bool profit);
  bool removing() const { return removing_; }
  // The "Release to Remove" label, shown while removing.
  const MenuBarGlyphLabel& releaseLabel() const { return *release_; }
  std::vector<MenuBarItemLabel*> labels() const { return labels_; }

  static QString showWhileRunningName();
  static QString showWhenIdleName();
  // The accessibility actions of one entry: the menu's two entries, the second doing nothing for
  // items that need a timer.
  void doAccessibleAction(MenuBarItem item, const QString& name);

  bool hasHeightForWidth() const override { return true; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void rebuild();
  void setRemoving(bool removing);

  MenuBarDragging& dragging_;
  Edits edits_;
  bool profit_ = false;
  bool removing_ = false;
  std::optional<QPoint> pressedAt_;
  QWidget* content_;
  QGraphicsOpacityEffect* fade_;
  MenuBarGlyphLabel* release_;
  std::vector<MenuBarItemLabel*> labels_;
};

}  // namespace tallyvane
