#include "app/activity/BannerFrame.h"

#include <QPainter>

namespace tallyvane {

BannerFrame::BannerFrame(QWidget* parent) : QWidget(parent), row_(new QHBoxLayout(this)) {
  row_->setContentsMargins(16, 9, 16, 10);
  row_->setSpacing(10);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void BannerFrame::setColors(const QColor& fill, const QColor& line) {
  fill_ = fill;
  line_ = line;
  update();
}

void BannerFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), fill_);
  painter.fillRect(QRect(0, height() - 1, width(), 1), line_);
}

}  // namespace tallyvane
