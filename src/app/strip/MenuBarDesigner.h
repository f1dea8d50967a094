#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "app/strip/MenuBarDragging.h"
#include "app/strip/MenuBarLayoutBinding.h"

class QDrag;
class QLabel;

namespace tallyvane {

class MenuBarPalette;
class MenuBarStrip;

// The drag-and-drop editor of the tray strip's two lists: a strip for the list shown while a
// timer runs, one for the list shown when none runs, each under a live preview, and a palette of
// all items. Every edit assigns the binding's layout once.
class MenuBarDesigner final : public QWidget {
 public:
  // Runs one drag to its end; the application's runs the desktop's drag and drop.
  using DragRunner = std::function<Qt::DropAction(QDrag&)>;

  explicit MenuBarDesigner(MenuBarLayoutBinding& timers, QWidget* parent = nullptr);

  MenuBarStrip& strip(bool whileRunning) const { return whileRunning ? *running_ : *idle_; }
  MenuBarPalette& itemPalette() const { return *palette_; }
  // The drag state shared by both strips and the palette.
  MenuBarDragging& dragging() { return dragging_; }
  void setDragRunner(DragRunner runner);

  // The text of one chip, in the current values.
  QString text(MenuBarItem item, bool whileRunning) const;
  // Shows fresh values and the current layout.
  void refresh();

 protected:
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* section(bool whileRunning);
  void begin(const MenuBarDrag& drag);
  void run(const MenuBarDrag& drag);
  void assign(const MenuBarLayout& layout);
  std::string locale() const;

  MenuBarLayoutBinding& timers_;
  MenuBarDragging dragging_;
  DragRunner runDrag_;
  bool dragStarting_ = false;
  // The button came up before the queued drag could start.
  bool releasedEarly_ = false;
  // The desktop's drag runs (inside `run`).
  bool dragRunning_ = false;
  MenuBarStrip* running_ = nullptr;
  MenuBarStrip* idle_ = nullptr;
  MenuBarPalette* palette_ = nullptr;
  QWidget* runningPreview_ = nullptr;
  QWidget* idlePreview_ = nullptr;
  QLabel* hint_ = nullptr;
};

}  // namespace tallyvane
