#pragma once

#include <functional>

#include "app/activity/BannerFrame.h"
#include "app/activity/TimerElsewhereBannerModel.h"
#include "app/style/ActivityAppearance.h"

class QLabel;
class QPushButton;

namespace tallyvane {

class ActivitySymbol;

// Across the top of the activity window while the running timer belongs to another workspace:
// where it runs, its title and time, and "Stop Timer" and "Switch to <name>".
class TimerElsewhereBanner : public BannerFrame {
 public:
  TimerElsewhereBanner(std::function<void()> switchThere, std::function<void()> stop,
                       QWidget* parent = nullptr);

  void setModel(const TimerElsewhereBannerModel& model);
  void setAppearance(const ActivityAppearance& appearance);

  QPushButton& stopButton() const { return *stop_; }
  QPushButton& switchButton() const { return *switch_; }
  QLabel& headlineLabel() const { return *headline_; }
  QLabel& titleLabel() const { return *title_; }

 private:
  void apply();

  TimerElsewhereBannerModel model_;
  ActivityAppearance appearance_{ActivityAppearance::ColorScheme::light};
  ActivitySymbol* symbol_;
  QWidget* texts_;
  QLabel* headline_;
  QLabel* title_;
  QLabel* duration_;
  QPushButton* stop_;
  QPushButton* switch_;
};

}  // namespace tallyvane
