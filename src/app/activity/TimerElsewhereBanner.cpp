#include "app/activity/TimerElsewhereBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "app/activity/ActivitySymbol.h"
#include "app/activity/BannerText.h"
#include "app/style/PlainText.h"

namespace tallyvane {

TimerElsewhereBanner::TimerElsewhereBanner(std::function<void()> switchThere, std::function<void()> stop,
                                           QWidget* parent)
    : BannerFrame(parent) {
  symbol_ = new ActivitySymbol(ActivitySymbol::Shape::timer, 16, this);
  symbol_->setColor(ActivityAppearance::accent());
  texts_ = new QWidget(this);
  auto* column = new QVBoxLayout(texts_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(1);
  headline_ = BannerText::label(13, QFont::DemiBold, texts_);
  auto* line = new QHBoxLayout;
  line->setSpacing(0);
  // Only the title gives way when the row is narrow; the time is always whole.
  title_ = BannerText::elidingLabel(12, QFont::Normal, texts_);
  title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  duration_ = BannerText::label(12, QFont::Normal, texts_);
  duration_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  line->addWidget(title_);
  line->addWidget(duration_);
  line->addStretch(1);
  column->addWidget(headline_);
  column->addLayout(line);

  stop_ = new QPushButton(QStringLiteral("Stop Timer"), this);
  switch_ = new QPushButton(this);
  switch_->setDefault(true);
  for (QPushButton* button : {stop_, switch_}) {
    QFont font = button->font();
    font.setPixelSize(12);
    button->setFont(font);
  }
  connect(stop_, &QPushButton::clicked, this, [stop = std::move(stop)] {
    if (stop)
      stop();
  });
  connect(switch_, &QPushButton::clicked, this, [switchThere = std::move(switchThere)] {
    if (switchThere)
      switchThere();
  });
  row().addWidget(symbol_);
  row().addWidget(texts_, 1);
  row().addSpacing(8);
  row().addWidget(stop_);
  row().addWidget(switch_);
  apply();
}

void TimerElsewhereBanner::setModel(const TimerElsewhereBannerModel& model) {
  model_ = model;
  apply();
}

void TimerElsewhereBanner::setAppearance(const ActivityAppearance& appearance) {
  appearance_ = appearance;
  apply();
}

void TimerElsewhereBanner::apply() {
  setColors(appearance_.accentSoft, appearance_.line);
  headline_->setText(QString::fromStdString(model_.headline()));
  const QString title = QString::fromStdString(model_.title());
  title_->setText(title);
  PlainText::setToolTip(*title_, model_.title());
  duration_->setText(QString::fromStdString(model_.durationSuffix()));
  BannerText::color(*headline_, appearance_.ink);
  BannerText::color(*title_, appearance_.muted);
  BannerText::color(*duration_, appearance_.muted);
  texts_->setAccessibleName(headline_->text() + QStringLiteral(", ") + title + duration_->text());
  switch_->setText(PlainText::buttonText(model_.switchLabel()));
  PlainText::setToolTip(*switch_, model_.switchHelp());
  stop_->setEnabled(!model_.busy);
  switch_->setEnabled(!model_.busy);
}

}  // namespace tallyvane
