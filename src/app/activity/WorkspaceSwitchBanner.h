#pragma once

#include <QPointer>
#include <functional>

#include "app/activity/BannerFrame.h"
#include "app/autotrack/WorkspaceSwitchNotice.h"
#include "app/style/ActivityAppearance.h"

class QLabel;
class QPushButton;

namespace tallyvane {

class ActivitySymbol;

// The outcome of the last workspace switch across the top of the activity window: a check on the
// accent's soft fill for a success, a warning on the soft surface for a failure, the controller's
// texts in full (wrapped, never cut) and a 22 × 22 dismiss button.
class WorkspaceSwitchBanner : public BannerFrame {
 public:
  WorkspaceSwitchBanner(std::function<void()> dismiss, QWidget* parent = nullptr);

  void setNotice(const WorkspaceSwitchNotice& notice);
  const WorkspaceSwitchNotice& notice() const { return notice_; }
  void setAppearance(const ActivityAppearance& appearance);

  QPushButton& dismissButton() const { return *dismiss_; }
  QLabel& titleLabel() const { return *title_; }
  QLabel& detailLabel() const { return *detail_; }

 private:
  void apply();

  std::function<void()> onDismiss_;
  WorkspaceSwitchNotice notice_;
  ActivityAppearance appearance_{ActivityAppearance::ColorScheme::light};
  ActivitySymbol* symbol_;
  QWidget* texts_;
  QLabel* title_;
  QLabel* detail_;
  QPushButton* dismiss_;
};

}  // namespace tallyvane
