#pragma once

#include <QWidget>

namespace tallyvane {

// The mark beside the product word "Tallyvane", drawn as one piece so that a screen reader meets
// one element named "Tallyvane". Never narrower than its text.
class BrandLockup final : public QWidget {
 public:
  explicit BrandLockup(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tallyvane
