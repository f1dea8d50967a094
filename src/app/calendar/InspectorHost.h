#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace tallyvane {

class AppearancePreference;

// Makes `area` an inspector's frame (no border, vertical scrolling only) and makes the widget it
// will scroll, which paints its own background; returns that widget's column, inset by 20 on every
// side, with `spacing` between its rows. The caller hands the widget to `area` once it is filled.
QVBoxLayout* makeInspectorColumn(QScrollArea& area, int spacing);

// The trailing pane of the calendar: 340 wide with a 1-pixel rule along its leading edge. Its
// content (an inspector) slides in from the trailing edge and out again, or appears at once while
// the desktop asks for reduced motion. The host owns the content it is given.
class InspectorHost final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int paneWidth = 340;

  explicit InspectorHost(const AppearancePreference& preference, QWidget* parent = nullptr);

  // Shows `content` (replacing the current one at once, or keeping it when it is the current one)
  // or, with none, slides the pane out and then deletes its content.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }
  // The pane is (being) shown.
  bool isOpen() const { return open_; }
  // The pane is sliding in or out: its width, and the width left beside it, change every frame.
  bool isSliding() const { return animation_.state() == QAbstractAnimation::Running; }

 Q_SIGNALS:
  void slidingChanged(bool sliding);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void animateTo(double openness);
  void place();

  const AppearancePreference& preference_;
  QPointer<QWidget> content_;
  QWidget* rule_;
  QVariantAnimation animation_;
  double openness_ = 0;
  bool open_ = false;
};

}  // namespace tallyvane
