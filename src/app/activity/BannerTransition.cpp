#include "app/activity/BannerTransition.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <cmath>

#include "app/style/AppearancePreference.h"

namespace tallyvane {

BannerTransition::BannerTransition(QWidget* banner, const AppearancePreference& preference, QWidget* parent)
    : QWidget(parent), banner_(banner), preference_(preference), opacity_(new QGraphicsOpacityEffect(this)) {
  banner_->setParent(this);
  banner_->setGraphicsEffect(opacity_);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // A spring with a little damping settles without overshooting: an eased-out curve looks the same.
  animation_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&animation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { apply(value.toDouble()); });
  connect(&animation_, &QVariantAnimation::finished, this, [this] {
    if (!revealed_)
      hide();
  });
  apply(0);
  hide();
}

int BannerTransition::bannerHeight(int width) const {
  return banner_->hasHeightForWidth() ? banner_->heightForWidth(width) : banner_->sizeHint().height();
}

int BannerTransition::heightForWidth(int width) const {
  return static_cast<int>(std::lround(bannerHeight(width) * progress_));
}

QSize BannerTransition::sizeHint() const {
  const QSize full = banner_->sizeHint();
  return {full.width(), static_cast<int>(std::lround(full.height() * progress_))};
}

void BannerTransition::reveal() {
  if (revealed_)
    return;
  revealed_ = true;
  show();
  moveTo(1);
}

void BannerTransition::conceal() {
  if (!revealed_)
    return;
  revealed_ = false;
  moveTo(0);
}

void BannerTransition::finish() {
  if (!moving())
    return;
  animation_.setCurrentTime(animation_.duration());
}

void BannerTransition::moveTo(double target) {
  animation_.stop();
  const int duration = preference_.duration(durationMs);
  if (duration == 0) {
    apply(target);
    if (target == 0)
      hide();
    return;
  }
  animation_.setStartValue(progress_);
  animation_.setEndValue(target);
  animation_.setDuration(duration);
  animation_.start();
}

void BannerTransition::apply(double progress) {
  progress_ = progress;
  opacity_->setOpacity(progress);
  // Fully shown, the effect would only cost a redraw through an off-screen picture.
  opacity_->setEnabled(progress < 1);
  updateGeometry();
  place();
}

bool BannerTransition::event(QEvent* event) {
  // The banner's texts changed its height: the window makes room for the new one.
  if (event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    place();
  }
  return QWidget::event(event);
}

void BannerTransition::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void BannerTransition::place() {
  // The banner keeps its full height and hangs from the bottom edge, so it slides in from the top.
  const int full = bannerHeight(width());
  banner_->setGeometry(0, height() - full, width(), full);
}

}  // namespace tallyvane
