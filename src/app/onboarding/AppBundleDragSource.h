#pragma once

#include <QPoint>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QMimeData;

namespace tallyvane {

// The application's icon, which can be dragged out of the application as the file URL of its
// installed desktop entry (a file manager or a desktop takes it as a launcher). Drops onto the
// application's own windows are refused.
class AppBundleDragSource final : public QWidget {
 public:
  // Whether the icon explains the drag: only where a system list accepts the entry.
  enum class DragTexts { shown, hidden };

  static constexpr const char* accessibleNameWithTexts =
      "Tallyvane. Drag into the Screen Recording list in Settings if it is missing.";
  static constexpr const char* toolTipText = "Drag into the Screen Recording list if Tallyvane is missing.";

  // An empty `desktopEntry` (no entry installed) shows the icon without offering a drag.
  AppBundleDragSource(QUrl desktopEntry, DragTexts texts, QWidget* parent = nullptr);

  // The data a drag offers: the entry's file URL. The application refuses drops of it.
  QMimeData* makeMimeData();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QUrl desktopEntry_;
  std::optional<QPoint> pressedAt_;
  QPointer<QMimeData> offered_;
};

}  // namespace tallyvane
