#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/strip/MenuBarDesign.h"
#include "app/strip/MenuBarDragging.h"
#include "app/style/ActivityAppearance.h"
#include "strip/MenuBarLayout.h"

class QHBoxLayout;

namespace tallyvane {

class MenuBarChip;
class MenuBarGlyphLabel;

// One strip of the designer: the sundial and a chip per item of one of the layout's lists, the
// caret where a dragged item would go, and the refusal of an item the list cannot hold. It is the
// drop target for its list.
class MenuBarStrip final : public QWidget {
 public:
  // The row of the sundial and the chips starts this far from the strip's leading edge; x in the
  // strip's coordinate space is measured from there.
  static constexpr int rowInset = 10;
  static constexpr int stripHeight = 32;

  struct Edits {
    std::function<void(const MenuBarDrag&, int)> place;
    std::function<void(MenuBarItem, int)> move;
    std::function<void(MenuBarItem)> remove;
    std::function<void(const MenuBarDrag&)> began;
  };

  MenuBarStrip(bool whileRunning, MenuBarDragging& dragging, Edits edits, QWidget* parent = nullptr);

  bool whileRunning() const { return whileRunning_; }
  // Shows the layout's list for this strip, each item with its chip text.
  void setContent(const MenuBarLayout& layout, bool profit, const std::vector<QString>& texts);

  std::optional<MenuBarHover> hover() const { return hover_; }
  std::optional<double> caretX() const;
  // The refusal beside the strip, when one shows.
  std::optional<QString> refusal() const;
  const MenuBarGlyphLabel& refusalLabel() const { return *refusal_; }
  std::vector<MenuBarChip*> chips() const { return chips_; }

  // The fill and border for a drop state.
  static QColor background(const std::optional<MenuBarHover>& hover, ActivityAppearance::ColorScheme scheme);
  static QColor border(const std::optional<MenuBarHover>& hover, const QColor& primary);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void setHover(std::optional<MenuBarHover> hover);
  void propose(QDragMoveEvent& event);
  double rowX(const QPointF& position) const;
  std::vector<double> centers() const;
  void updateOverlays();

  bool whileRunning_;
  MenuBarDragging& dragging_;
  Edits edits_;
  MenuBarLayout layout_;
  bool profit_ = false;
  std::vector<QString> texts_;
  MenuBarChipFrames frames_;
  std::optional<MenuBarHover> hover_;
  QWidget* row_;
  QHBoxLayout* rowLayout_;
  QWidget* caret_;
  MenuBarGlyphLabel* refusal_;
  std::vector<MenuBarChip*> chips_;
};

}  // namespace tallyvane
