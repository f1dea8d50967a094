#include "app/calendar/ActivityInspector.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/calendar/CalendarFont.h"
#include "app/calendar/CalendarText.h"
#include "app/calendar/CategoryPill.h"
#include "app/calendar/InspectorCloseButton.h"
#include "app/calendar/InspectorHost.h"
#include "app/style/FlowLayout.h"
#include "app/style/PlainText.h"

namespace tallyvane {
namespace {

// How a label is coloured when the scheme changes.
constexpr const char* roleKey = "inspectorRole";
enum class Role { ink, muted, error, rule, capsule };

// A label whose text wraps. Qt's label lays its whole text out again (twice, when the text can be
// selected) at every question about its height for a width, and the inspector's layouts ask a few
// dozen times for one new block: the answers are kept until the text or the font changes.
class WrappedLabel final : public QLabel {
 public:
  explicit WrappedLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }

  int heightForWidth(int width) const override {
    if (text() != measuredText_ || font() != measuredFont_) {
      heights_.clear();
      measuredText_ = text();
      measuredFont_ = font();
    }
    const auto found = std::find_if(heights_.begin(), heights_.end(),
                                    [width](const auto& kept) { return kept.first == width; });
    if (found != heights_.end()) {
      return found->second;
    }
    const int height = QLabel::heightForWidth(width);
    if (heights_.size() == 4) {
      heights_.erase(heights_.begin());
    }
    heights_.emplace_back(width, height);
    return height;
  }

 private:
  mutable QString measuredText_;
  mutable QFont measuredFont_;
  mutable std::vector<std::pair<int, int>> heights_;
};

QLabel* styled(QLabel* made, std::string_view text, qreal size, QFont::Weight weight, Role role) {
  PlainText::setText(*made, text);
  made->setFont(calendarFont(made->font(), size, weight));
  made->setProperty(roleKey, static_cast<int>(role));
  return made;
}

QLabel* label(QWidget* parent, std::string_view text, qreal size, QFont::Weight weight, Role role) {
  return styled(new QLabel(parent), text, size, weight, role);
}

QLabel* wrapped(QWidget* parent, std::string_view text, qreal size, QFont::Weight weight, Role role) {
  return styled(new WrappedLabel(parent), text, size, weight, role);
}

QLabel* bodyText(QWidget* parent, std::string_view text) {
  QLabel* made = wrapped(parent, text, 13, QFont::Normal, Role::ink);
  made->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  return made;
}

void paint(QWidget& widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette colours = widget.palette();
  colours.setColor(role, colour);
  widget.setPalette(colours);
}

// An application in a small capsule: its icon, when one is known, and its name; its time in the
// tooltip and, with the name, as its accessible name. Another block gives the capsules it keeps
// another application: a new child widget is shown on a later turn, and each one shown lays the
// whole inspector out again.
class AppPill final : public QWidget {
 public:
  explicit AppPill(QWidget* parent) : QWidget(parent), image_(new QLabel(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 9, 4);
    row->setSpacing(5);
    image_->hide();
    row->addWidget(image_);
    name_ = label(this, "", 12, QFont::Medium, Role::ink);
    row->addWidget(name_);
    setProperty(roleKey, static_cast<int>(Role::capsule));
  }

  void setApp(const ActivityDay::Block::App& app, const std::string& duration, const QImage& icon) {
    PlainText::setToolTip(*this, app.name + " \u00b7 " + duration);
    setAccessibleName(PlainText::qt(app.name + ", " + duration));
    setObjectName(PlainText::qt(app.id()));
    PlainText::setText(*name_, app.name);
    if (icon.isNull()) {
      image_->clear();
    } else {
      image_->setPixmap(
          QPixmap::fromImage(icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    image_->setVisible(!icon.isNull());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, palette().color(QPalette::Base));
  }

 private:
  QLabel* image_;
  QLabel* name_ = nullptr;
};

}  // namespace

ActivityInspector::ActivityInspector(const CalendarText& text, SessionCard::IconSource icons, Actions actions,
                                     QWidget* parent)
    : QScrollArea(parent), text_(text), icons_(std::move(icons)), actions_(std::move(actions)) {
  auto* column = makeInspectorColumn(*this, 0);
  content_ = column->parentWidget();

  auto* header = new QHBoxLayout;
  pillSlot_ = new QWidget(content_);
  auto* pill = new QHBoxLayout(pillSlot_);
  pill->setContentsMargins(0, 0, 0, 0);
  header->addWidget(pillSlot_);
  header->addStretch(1);
  close_ = new InspectorCloseButton(QStringLiteral("Close activity details"), content_);
  connect(close_, &QAbstractButton::clicked, this, [this] { actions_.close(); });
  header->addWidget(close_);
  column->addLayout(header);
  column->addSpacing(16);

  title_ = wrapped(content_, "", 19, QFont::DemiBold, Role::ink);
  title_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  column->addWidget(title_);
  column->addSpacing(6);
  time_ = label(content_, "", 12, QFont::Normal, Role::muted);
  column->addWidget(time_);

  // The sections are made once; another block changes their texts and which of them show.
  sections_ = new QWidget(content_);
  auto* sections = new QVBoxLayout(sections_);
  sections->setContentsMargins(0, 0, 0, 0);
  sections->setSpacing(0);
  summary_ = bodyText(sections_, "");
  sections->addWidget(section(QStringLiteral("Summary"), summary_));
  projects_ = bodyText(sections_, "");
  projectsSection_ = section(QStringLiteral("Projects"), projects_);
  sections->addWidget(projectsSection_);
  apps_ = new QWidget(sections_);
  auto* flow = new FlowLayout(6, 6, apps_);
  flow->setContentsMargins(0, 0, 0, 0);
  appsSection_ = section(QStringLiteral("Apps"), apps_);
  sections->addWidget(appsSection_);
  column->addWidget(sections_);

  auto* actionsBody = new QWidget(content_);
  auto* actionsColumn = new QVBoxLayout(actionsBody);
  actionsColumn->setContentsMargins(0, 0, 0, 0);
  actionsColumn->setSpacing(8);
  error_ = wrapped(actionsBody, "", 12, QFont::Normal, Role::error);
  error_->hide();
  actionsColumn->addWidget(error_);
  auto* buttons = new QHBoxLayout;
  delete_ = new QPushButton(QStringLiteral("Delete activity"), actionsBody);
  delete_->setIcon(QIcon::fromTheme(QStringLiteral("user-trash")));
  connect(delete_, &QPushButton::clicked, this, [this] { actions_.remove(); });
  buttons->addWidget(delete_);
  progress_ = new QProgressBar(actionsBody);
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedSize(36, 6);
  progress_->setAccessibleName(QStringLiteral("Deleting activity"));
  progress_->hide();
  buttons->addWidget(progress_);
  buttons->addStretch(1);
  actionsColumn->addLayout(buttons);
  actionsSection_ = section(QStringLiteral("Actions"), actionsBody);
  column->addWidget(actionsSection_);
  column->addStretch(1);
  setWidget(content_);
}

QWidget* ActivityInspector::section(const QString& title, QWidget* body) {
  auto* made = new QWidget(content_);
  made->setObjectName(title);
  auto* column = new QVBoxLayout(made);
  column->setContentsMargins(0, 6 + 12, 0, 0);
  column->setSpacing(8);
  auto* rule = new QWidget(made);
  rule->setFixedHeight(1);
  rule->setAutoFillBackground(true);
  rule->setProperty(roleKey, static_cast<int>(Role::rule));
  column->addWidget(rule);
  column->addSpacing(12 - column->spacing());
  column->addWidget(label(made, title.toStdString(), 11, QFont::DemiBold, Role::muted));
  body->setParent(made);
  column->addWidget(body);
  return made;
}

void ActivityInspector::rebuild(const ActivityDay::Block& block) {
  if (pill_ == nullptr) {
    pill_ = new CategoryPill(CategoryPill::Kind::inspector, block.category, std::nullopt, pillSlot_);
    pillSlot_->layout()->addWidget(pill_);
  } else {
    pill_->setCategory(block.category);
  }
  PlainText::setText(*title_, block.title);
  PlainText::setText(*time_, text_.timeRange(block.session.start(), block.session.end()) + " · " +
                                 text_.duration(block.duration));

  PlainText::setText(*summary_, block.summary.value_or("Tallyvane is still organizing this activity."));
  std::string joined;
  for (const std::string& project : block.projects) {
    joined += (joined.empty() ? "" : " · ") + project;
  }
  PlainText::setText(*projects_, joined);
  projectsSection_->setVisible(!block.projects.empty());

  // The capsules are kept and given the new applications; only a longer list makes new ones.
  while (appPills_.size() > block.apps.size()) {
    delete appPills_.back();
    appPills_.pop_back();
  }
  for (std::size_t index = 0; index < block.apps.size(); ++index) {
    if (index == appPills_.size()) {
      appPills_.push_back(new AppPill(apps_));
      apps_->layout()->addWidget(appPills_.back());
    }
    const ActivityDay::Block::App& app = block.apps[index];
    static_cast<AppPill*>(appPills_[index])
        ->setApp(app, text_.duration(app.seconds), icons_ ? icons_(app.bundleIdentifier) : QImage());
  }
  appsSection_->setVisible(!block.apps.empty());
}

void ActivityInspector::setModel(const Model& model, const ActivityAppearance& appearance) {
  // The calendar hands the selection's model over at every change of its state (a zoom, a hover):
  // what shows the same stays as it is.
  if (shown_ && shown_->block == model.block && shown_->busy == model.busy && shown_->error == model.error &&
      appearance_ == appearance) {
    return;
  }
  if (!shown_ || shown_->block != model.block) {
    rebuild(model.block);
  }
  shown_ = model;
  appearance_ = appearance;
  close_->setEnabled(!model.busy);
  delete_->setEnabled(!model.busy);
  progress_->setVisible(model.busy);
  PlainText::setText(*error_, model.error.value_or(""));
  error_->setVisible(model.error.has_value());
  applyAppearance(appearance);
}

void ActivityInspector::applyAppearance(const ActivityAppearance& appearance) {
  paint(*content_, QPalette::Window, appearance.background);
  paint(*viewport(), QPalette::Window, appearance.background);
  close_->setColors(appearance.softSurface, appearance.muted);
  for (QWidget* child : content_->findChildren<QWidget*>()) {
    const QVariant role = child->property(roleKey);
    if (!role.isValid()) {
      continue;
    }
    switch (static_cast<Role>(role.toInt())) {
      case Role::ink:
        paint(*child, QPalette::WindowText, appearance.ink);
        break;
      case Role::muted:
        paint(*child, QPalette::WindowText, appearance.muted);
        break;
      case Role::error:
        paint(*child, QPalette::WindowText, QColor(0xD7, 0x37, 0x2C));
        break;
      case Role::rule:
        paint(*child, QPalette::Window, appearance.line);
        break;
      case Role::capsule:
        paint(*child, QPalette::Base, appearance.softSurface);
        break;
    }
  }
  pill_->setAppearance(appearance);
}

QStringList ActivityInspector::sectionTitles() const {
  QStringList titles;
  for (int index = 0; index < sections_->layout()->count(); ++index) {
    if (const QWidget* shown = sections_->layout()->itemAt(index)->widget(); !shown->isHidden()) {
      titles << shown->objectName();
    }
  }
  titles << actionsSection_->objectName();
  return titles;
}

QString ActivityInspector::sectionText(const QString& title) const {
  QWidget* found = title == actionsSection_->objectName() ? actionsSection_ : nullptr;
  for (int index = 0; found == nullptr && index < sections_->layout()->count(); ++index) {
    QWidget* candidate = sections_->layout()->itemAt(index)->widget();
    if (candidate->objectName() == title && !candidate->isHidden()) {
      found = candidate;
    }
  }
  if (found == nullptr) {
    return {};
  }
  QStringList texts;
  const QList<QLabel*> labels = found->findChildren<QLabel*>();
  // The first label is the section's title.
  for (qsizetype index = 1; index < labels.size(); ++index) {
    if (!labels[index]->isHidden()) {
      texts << labels[index]->text();
    }
  }
  return texts.join(QLatin1Char('\n'));
}

QLabel& ActivityInspector::categoryLabel() const {
  return pill_->label();
}

QColor ActivityInspector::categoryColour() const {
  return pill_->dotColour();
}

QAbstractButton& ActivityInspector::closeButton() const {
  return *close_;
}

}  // namespace tallyvane
