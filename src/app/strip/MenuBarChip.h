#pragma once

#include <QAbstractButton>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "app/strip/MenuBarDrag.h"
#include "strip/MenuBarItem.h"

class QAction;

namespace tallyvane {

// One item of a strip: its text in the strip's font, a remove button while the pointer is over it,
// a context menu that moves or removes it, and a drag source.
class MenuBarChip final : public QWidget {
 public:
  struct Actions {
    std::function<void(const MenuBarDrag&)> began;
    std::function<void(int)> move;
    std::function<void()> remove;
  };

  struct Content {
    MenuBarItem item = MenuBarItem::note;
    QString text;
    QString title;
    bool whileRunning = true;
    bool first = true;
    bool last = true;
  };

  MenuBarChip(Content content, Actions actions, QWidget* parent);
  ~MenuBarChip() override;

  MenuBarItem item() const { return content_.item; }
  QString text() const { return content_.text; }
  bool hovering() const { return hovering_; }

  QAction* moveLeftAction() const { return moveLeft_; }
  QAction* moveRightAction() const { return moveRight_; }
  QAction* removeAction() const { return remove_; }
  QAbstractButton* removeButton() const { return static_cast<QAbstractButton*>(button_.data()); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The accessibility actions, named as a screen reader offers them; they do what the menu does
  // and nothing where the menu's entry is disabled.
  static QStringList accessibleActionNames();
  void doAccessibleAction(const QString& name);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setHovering(bool hovering);
  void placeButton();
  bool pointerOver(const QWidget& widget) const;

  Content content_;
  Actions actions_;
  bool hovering_ = false;
  std::optional<QPoint> pressedAt_;
  QAction* moveLeft_;
  QAction* moveRight_;
  QAction* remove_;
  // A sibling, so that it may stand over the chip's corner. Held as a plain widget: it still sends
  // events to the chip's filter while it is being destroyed.
  QPointer<QWidget> button_;
};

}  // namespace tallyvane
