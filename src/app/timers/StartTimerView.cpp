#include "app/timers/StartTimerView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>
#include <vector>

#include "app/style/ActivityAppearance.h"
#include "foundation/Cancelled.h"

namespace tallyvane {
namespace {

constexpr int windowWidth = 440;
constexpr int iconSize = 14;

QString text(const std::string& value) {
  return QString::fromStdString(value);
}

QString css(const QColor& color) {
  return color.name(QColor::HexArgb);
}

// An on/off switch in the window's tint, in place of a check box.
class ToggleSwitch final : public QAbstractButton {
 public:
  explicit ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }

  QSize sizeHint() const override { return {34, 20}; }

  void setColors(QColor on, QColor off, QColor knob) {
    on_ = std::move(on);
    off_ = std::move(off);
    knob_ = std::move(knob);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    painter.setBrush(isChecked() ? on_ : off_);
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 4;
    const qreal left = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(knob_);
    painter.drawEllipse(QRectF(left, track.top() + 2, knob, knob));
    if (hasFocus()) {
      painter.setOpacity(1.0);
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(on_, 1.5));
      painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    }
  }

 private:
  QColor on_ = ActivityAppearance::accent();
  QColor off_ = Qt::lightGray;
  QColor knob_ = Qt::white;
};

// The notice's symbol: a circled exclamation mark for an error, a stopwatch for a timer elsewhere.
QPixmap noticeSymbol(StartTimerForm::Notice::Kind kind, const QColor& color, qreal ratio) {
  QPixmap pixmap(QSize(iconSize, iconSize) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap));
  const qreal centre = iconSize / 2.0;
  if (kind == StartTimerForm::Notice::Kind::error) {
    painter.drawEllipse(QRectF(1, 1, iconSize - 2, iconSize - 2));
    painter.drawLine(QPointF(centre, 4), QPointF(centre, 8));
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(centre, 10.2), 0.85, 0.85);
  } else {
    painter.drawEllipse(QRectF(1.5, 2.5, iconSize - 3, iconSize - 3));
    painter.drawLine(QPointF(centre - 1.5, 0.8), QPointF(centre + 1.5, 0.8));
    painter.drawLine(QPointF(centre, 2.5 + (iconSize - 3) / 2.0), QPointF(centre, 5.5));
  }
  return pixmap;
}

// Puts `rows` (text and id) into the picker when they differ from what it holds, then selects
// the row whose id is `chosen`.
void fillPicker(QComboBox& picker, const std::vector<std::pair<QString, QString>>& rows,
                const QString& chosen) {
  bool same = picker.count() == static_cast<int>(rows.size());
  for (int index = 0; same && index < picker.count(); ++index) {
    const auto& row = rows[static_cast<std::size_t>(index)];
    same = picker.itemText(index) == row.first && picker.itemData(index).toString() == row.second;
  }
  if (!same) {
    picker.clear();
    for (const auto& [label, id] : rows) {
      picker.addItem(label, id);
    }
  }
  picker.setCurrentIndex(picker.findData(chosen));
}

template <class Choice>
std::vector<std::pair<QString, QString>> rowsOf(const std::vector<Choice>& list,
                                                const std::optional<std::string>& placeholder) {
  std::vector<std::pair<QString, QString>> rows;
  if (placeholder) {
    rows.emplace_back(text(*placeholder), QString());
  }
  for (const Choice& choice : list) {
    rows.emplace_back(text(choice.name), text(choice.id));
  }
  return rows;
}

QLabel* plainLabel(const QString& content, QWidget* parent) {
  auto* label = new QLabel(content, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QFrame* separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(QStringLiteral("separator"));
  line->setFixedHeight(1);
  return line;
}

}  // namespace

StartTimerView::StartTimerView(StartTimerSource& source, rt::TaskScope& starts, QWidget* parent)
    : QWidget(parent, Qt::Window), source_(&source), starts_(&starts), loads_(starts.executor()) {
  setObjectName(QString::fromLatin1(identifier));
  setWindowTitle(QStringLiteral("Start Timer"));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSizeConstraint(QLayout::SetFixedSize);
  auto* content = new QWidget(this);
  content_ = content;
  content->setObjectName(QStringLiteral("content"));
  content->setAttribute(Qt::WA_StyledBackground);
  content->setFixedWidth(windowWidth);
  outer->addWidget(content);

  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(20, 20, 20, 0);
  stack->setSpacing(0);

  group_ = new QFrame(content);
  group_->setObjectName(QStringLiteral("group"));
  auto* rows = new QGridLayout(group_);
  rows->setContentsMargins(12, 4, 12, 4);
  rows->setHorizontalSpacing(16);
  rows->setVerticalSpacing(6);
  rows->setColumnStretch(1, 1);

  description_ = new QLineEdit(group_);
  description_->setObjectName(QStringLiteral("description"));
  description_->setPlaceholderText(QStringLiteral("What are you working on?"));
  description_->setAccessibleName(QStringLiteral("Description"));
  clientPicker_ = new QComboBox(group_);
  clientPicker_->setObjectName(QStringLiteral("client"));
  clientPicker_->setAccessibleName(QStringLiteral("Client"));
  projectPicker_ = new QComboBox(group_);
  projectPicker_->setObjectName(QStringLiteral("project"));
  projectPicker_->setAccessibleName(QStringLiteral("Project"));
  for (QComboBox* picker : {clientPicker_, projectPicker_}) {
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker->setMinimumContentsLength(12);
  }
  auto* toggle = new ToggleSwitch(group_);
  toggle->setObjectName(QStringLiteral("billable"));
  toggle->setAccessibleName(QStringLiteral("Billable"));
  billable_ = toggle;

  const std::pair<const char*, QWidget*> fields[] = {{"Description", description_},
                                                     {"Client", clientPicker_},
                                                     {"Project", projectPicker_},
                                                     {"Billable", billable_}};
  int row = 0;
  for (const auto& [label, field] : fields) {
    if (row > 0) {
      rows->addWidget(separator(group_), row++, 0, 1, 2);
    }
    rows->addWidget(plainLabel(QString::fromUtf8(label), group_), row, 0);
    rows->addWidget(field, row, 1, field == billable_ ? Qt::AlignRight : Qt::Alignment());
    rows->setRowMinimumHeight(row++, 30);
  }
  stack->addWidget(group_);
  stack->addSpacing(18);

  auto* footer = new QHBoxLayout();
  footer->setContentsMargins(0, 0, 0, 18);
  footer->setSpacing(10);
  noticeIcon_ = new QLabel(content);
  noticeIcon_->setObjectName(QStringLiteral("noticeIcon"));
  noticeIcon_->setAlignment(Qt::AlignTop);
  noticeText_ = plainLabel(QString(), content);
  noticeText_->setObjectName(QStringLiteral("notice"));
  noticeText_->setWordWrap(true);
  noticeText_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), content);
  cancel_->setObjectName(QStringLiteral("cancel"));
  startButton_ = new QPushButton(QStringLiteral("Start Timer"), content);
  startButton_->setObjectName(QStringLiteral("start"));
  for (QPushButton* button : {cancel_, startButton_}) {
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
  }
  // The footer reads in a slightly smaller type than the form.
  QFont callout = font();
  if (callout.pointSizeF() > 0) {
    callout.setPointSizeF(callout.pointSizeF() * 12.0 / 13.0);
  }
  for (QWidget* item : {static_cast<QWidget*>(noticeText_), static_cast<QWidget*>(cancel_),
                        static_cast<QWidget*>(startButton_)}) {
    item->setFont(callout);
  }
  footer->addWidget(noticeIcon_, 0, Qt::AlignVCenter);
  footer->addWidget(noticeText_, 1, Qt::AlignVCenter);
  footer->addWidget(cancel_, 0, Qt::AlignVCenter);
  footer->addWidget(startButton_, 0, Qt::AlignVCenter);
  stack->addLayout(footer);

  connect(description_, &QLineEdit::textEdited, this,
          [this](const QString& typed) { form_.note = typed.toStdString(); });
  connect(clientPicker_, &QComboBox::activated, this, &StartTimerView::chooseClient);
  connect(projectPicker_, &QComboBox::activated, this, &StartTimerView::chooseProject);
  connect(billable_, &QAbstractButton::clicked, this, [this](bool on) {
    form_.billable = on;
    render();
  });
  connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
  connect(startButton_, &QPushButton::clicked, this, &StartTimerView::start);

  connect(&source, &StartTimerSource::connectionChanged, this, [this] {
    if (isVisible()) {
      loadClients();
    }
  });
  for (auto signal : {&StartTimerSource::timerChanged, &StartTimerSource::busyChanged,
                      &StartTimerSource::workspacesChanged}) {
    connect(&source, signal, this, &StartTimerView::render);
  }

  ActivityAppearance::follow(*this, [this](const ActivityAppearance& appearance) { restyle(appearance); });
  render();
}

StartTimerView::~StartTimerView() = default;

void StartTimerView::start() {
  std::optional<StartTimerForm::StartRequest> request = form_.beginStart();
  if (!request) {
    return;
  }
  render();
  // The start belongs to the scope that outlives this window; the window is reached only through
  // a guarded pointer, so a window closed or destroyed meanwhile is left alone.
  starts_->spawn([view = QPointer<StartTimerView>(this), source = source_,
                  request = std::move(*request)]() -> rt::Task<> {
    std::optional<std::string> failure;
    try {
      failure =
          co_await source->start(request.projectId, request.projectName, request.clientId, request.clientName,
                                 request.billable, std::optional<std::string>(request.note));
    } catch (...) {
      // Stopped before an outcome (the application is quitting): nothing to report.
      if (view) {
        view->form_.starting = false;
        view->render();
      }
      throw;
    }
    if (view) {
      view->finishStart(failure);
    }
  });
}

void StartTimerView::finishStart(const std::optional<std::string>& failure) {
  form_.finishStart(failure);
  render();
  if (!failure) {
    close();
  }
}

void StartTimerView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (focusWidget() == nullptr) {
    description_->setFocus();
  }
  if (!event->spontaneous()) {
    loadClients();
    loadProjects();
  }
}

void StartTimerView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!event->spontaneous()) {
    stopLoads();
  }
}

void StartTimerView::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // Return acts as the start button does: never while it is disabled.
    if (form_.canStart(source_->busy())) {
      start();
    }
    event->accept();
    return;
  }
  if (plain && event->key() == Qt::Key_Escape) {
    close();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void StartTimerView::loadClients() {
  const int load = ++clientLoads_;
  clientTask_.cancel();
  form_.loadingClients = true;
  render();
  clientTask_ = loads_.spawn([this, load]() -> rt::Task<> { co_await clientLoad(load); });
}

rt::Task<> StartTimerView::clientLoad(int load) {
  std::optional<std::vector<ClientChoice>> list;
  try {
    list = co_await source_->clients();
  } catch (const Cancelled&) {
    co_return;  // superseded or hidden: a newer load (if any) reports
  } catch (...) {
  }
  if (load != clientLoads_) {
    co_return;  // a newer load runs; only its outcome counts
  }
  if (!list) {
    form_.failClients();
    render();
    co_return;
  }
  const std::string before = form_.clientID;
  form_.applyClients(std::move(*list), StartTimerForm::preferredClient(source_->timer(), source_->recent()));
  render();
  if (form_.clientID != before) {
    loadProjects();
  }
}

void StartTimerView::loadProjects() {
  const int load = ++projectLoads_;
  projectTask_.cancel();
  projectTask_ = {};
  if (form_.clientID.empty()) {
    form_.clearProjects();
    render();
    return;
  }
  form_.loadingProjects = true;
  render();
  projectTask_ = loads_.spawn(
      [this, load, requested = form_.clientID]() -> rt::Task<> { co_await projectLoad(load, requested); });
}

rt::Task<> StartTimerView::projectLoad(int load, std::string requested) {
  std::optional<std::vector<ProjectChoice>> list;
  try {
    list = co_await source_->projects(requested);
  } catch (const Cancelled&) {
    co_return;
  } catch (...) {
  }
  if (load != projectLoads_) {
    co_return;
  }
  if (list) {
    form_.applyProjects(requested, std::move(*list),
                        StartTimerForm::preferredProject(source_->timer(), source_->recent()));
  } else {
    form_.failProjects(requested);
  }
  render();
}

void StartTimerView::stopLoads() {
  ++clientLoads_;
  ++projectLoads_;
  clientTask_.cancel();
  projectTask_.cancel();
  clientTask_ = {};
  projectTask_ = {};
}

void StartTimerView::chooseClient(int index) {
  const std::string id = clientPicker_->itemData(index).toString().toStdString();
  if (id.empty() || id == form_.clientID) {
    return;
  }
  form_.clientID = id;
  render();
  loadProjects();
}

void StartTimerView::chooseProject(int index) {
  const std::string id = projectPicker_->itemData(index).toString().toStdString();
  if (id.empty()) {
    return;
  }
  form_.projectID = id;
  render();
}

void StartTimerView::render() {
  const QSignalBlocker blockDescription(description_);
  const QSignalBlocker blockClients(clientPicker_);
  const QSignalBlocker blockProjects(projectPicker_);
  const QSignalBlocker blockBillable(billable_);

  if (description_->text() != text(form_.note)) {
    description_->setText(text(form_.note));
  }
  fillPicker(*clientPicker_, rowsOf(form_.clients, form_.clientPlaceholder()), text(form_.clientID));
  clientPicker_->setEnabled(form_.clientPickerEnabled());
  fillPicker(*projectPicker_, rowsOf(form_.projects, form_.projectPlaceholder()), text(form_.projectID));
  projectPicker_->setEnabled(form_.projectPickerEnabled());

  billable_->setChecked(form_.billableSelection());
  billable_->setEnabled(form_.billableEnabled());
  billable_->setToolTip(text(form_.billableHelp()));

  startButton_->setText(text(form_.startTitle()));
  startButton_->setEnabled(form_.canStart(source_->busy()));
  renderNotice();
}

void StartTimerView::renderNotice() {
  const StartTimerForm::Notice notice =
      form_.notice(source_->timerElsewhere(),
                   StartTimerForm::currentWorkspaceName(source_->workspaces(), source_->workspaceID()),
                   source_->timer().has_value());
  using Kind = StartTimerForm::Notice::Kind;
  const QColor color = notice.kind == Kind::error ? errorColor_ : mutedColor_;
  noticeText_->setText(text(notice.text));
  const QString style = QStringLiteral("color: %1;").arg(css(color));
  if (noticeText_->styleSheet() != style) {
    noticeText_->setStyleSheet(style);
  }
  if (notice.kind == Kind::error || notice.kind == Kind::elsewhere) {
    noticeIcon_->setPixmap(noticeSymbol(notice.kind, color, devicePixelRatioF()));
    noticeIcon_->show();
  } else {
    noticeIcon_->clear();
    noticeIcon_->hide();
  }
}

void StartTimerView::restyle(const ActivityAppearance& appearance) {
  const bool dark = ActivityAppearance::colorScheme(palette()) == ActivityAppearance::ColorScheme::dark;
  errorColor_ = dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xD7, 0x2C, 0x22);
  mutedColor_ = appearance.muted;
  const QColor accent = ActivityAppearance::accent();
  QColor faded = accent;
  faded.setAlphaF(0.45f);
  // Set on the content, never on the window itself: the window's palette decides the scheme.
  content_->setStyleSheet(
      QStringLiteral("QWidget#content { background: %1; }"
                     "QFrame#group { background: %2; border: 1px solid %3; border-radius: 8px; }"
                     "QFrame#group QLabel { color: %4; }"
                     "QFrame#separator { background: %3; border: none; }"
                     "QLineEdit, QComboBox QAbstractItemView { selection-background-color: %6; "
                     "selection-color: white; }"
                     "QPushButton { border-radius: 6px; padding: 4px 14px; min-height: 18px; }"
                     "QPushButton#cancel { background: %2; color: %4; border: 1px solid %3; }"
                     "QPushButton#cancel:pressed { background: %5; }"
                     "QPushButton#start { background: %6; color: white; border: 1px solid %6; "
                     "font-weight: 600; }"
                     "QPushButton#start:pressed { background: %7; }"
                     "QPushButton#start:disabled { background: %8; border-color: transparent; }")
          .arg(css(appearance.background), css(appearance.surface), css(appearance.line), css(appearance.ink),
               css(appearance.softSurface), css(accent), css(accent.darker(115)), css(faded)));
  static_cast<ToggleSwitch*>(billable_)->setColors(accent, appearance.line.darker(dark ? 70 : 115),
                                                   Qt::white);
  renderNotice();
}

}  // namespace tallyvane
