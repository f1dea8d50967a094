#pragma once

#include <QColor>
#include <QHBoxLayout>
#include <QWidget>

namespace tallyvane {

// A full-width strip across the top of the activity window: a filled row, 16 px in from the sides
// and 9 px from top and bottom, its children 10 px apart, with a 1 px line along its bottom edge.
// The banners and the notice bar are built on it.
class BannerFrame : public QWidget {
 public:
  explicit BannerFrame(QWidget* parent = nullptr);

  QHBoxLayout& row() const { return *row_; }
  void setColors(const QColor& fill, const QColor& line);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QHBoxLayout* row_;
  QColor fill_;
  QColor line_;
};

}  // namespace tallyvane
