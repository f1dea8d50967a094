#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace tallyvane {

class AppearancePreference;

// Holds a banner at the top of the window and brings it in and out: it moves down from the top
// edge (the content below making room) while it fades in, and goes back up while it fades out, in
// a quarter of a second with a spring-like ease. Without motion it comes and goes at once.
class BannerTransition final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int durationMs = 250;

  // Takes `banner` over.
  BannerTransition(QWidget* banner, const AppearancePreference& preference, QWidget* parent = nullptr);

  // Shows the banner (again); nothing when it is already coming or shown.
  void reveal();
  // Takes the banner away; it stays drawn until it is gone.
  void conceal();
  // True from `reveal` until the next `conceal`.
  bool revealed() const { return revealed_; }
  // Whether the banner is on its way in or out.
  bool moving() const { return animation_.state() == QAbstractAnimation::Running; }
  // Ends a running move at once, where it was going.
  void finish();
  // How far the banner is in, from 0 (gone) to 1 (shown).
  double progress() const { return progress_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int bannerHeight(int width) const;
  void moveTo(double target);
  void apply(double progress);
  void place();

  QWidget* banner_;
  const AppearancePreference& preference_;
  QGraphicsOpacityEffect* opacity_;
  QVariantAnimation animation_;
  double progress_ = 0;
  bool revealed_ = false;
};

}  // namespace tallyvane
