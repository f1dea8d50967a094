#pragma once

#include <QWidget>

namespace tallyvane {

// A drawing of a strip of the panel with the application's item in it, so the user knows where to
// look after the window closes. Its texts are fixed; it follows no clock or timer. Hidden from
// accessibility tools, since it only decorates.
class MenuBarIllustration final : public QWidget {
 public:
  explicit MenuBarIllustration(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tallyvane
