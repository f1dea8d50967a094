#include "app/calendar/TimeEntryInspector.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

#include "app/calendar/CalendarFont.h"
#include "app/calendar/InspectorCloseButton.h"
#include "app/calendar/InspectorHost.h"

namespace tallyvane {
namespace {

QString text(const std::string& value) {
  return QString::fromStdString(value);
}

QString css(const QColor& color) {
  return color.name(QColor::HexArgb);
}

QLabel* plainLabel(QWidget* parent, const QFont& font, bool wraps = false) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setWordWrap(wraps);
  return label;
}

QWidget* rule(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  return line;
}

QDateTime pickerTime(Date date) {
  return QDateTime::fromMSecsSinceEpoch(TimeEntryInspectorModel::milliseconds(date));
}

// The timer symbol beside the header's label.
class TimerGlyph final : public QWidget {
 public:
  explicit TimerGlyph(QWidget* parent) : QWidget(parent) { setFixedSize(12, 12); }
  void setColor(QColor color) {
    color_ = std::move(color);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color_, 1.3));
    painter.drawEllipse(QRectF(1.5, 2.5, 9, 9));
    painter.drawLine(QPointF(6, 7), QPointF(6, 4.5));
    painter.drawLine(QPointF(4.5, 0.8), QPointF(7.5, 0.8));
  }

 private:
  QColor color_;
};

QDateTimeEdit* picker(QWidget* parent) {
  auto* edit = new QDateTimeEdit(parent);
  const QLocale locale;
  // Date, hour and minute: the pickers leave seconds to the draft.
  QString time = locale.timeFormat(QLocale::ShortFormat);
  time.remove(QRegularExpression(QStringLiteral("[:.]s+")));
  edit->setDisplayFormat(locale.dateFormat(QLocale::ShortFormat) + QStringLiteral(" ") + time);
  edit->setKeyboardTracking(false);
  return edit;
}

}  // namespace

TimeEntryInspector::TimeEntryInspector(CalendarLaneFormats formats, Actions actions, QWidget* parent)
    : QScrollArea(parent), formats_(std::move(formats)), actions_(std::move(actions)) {
  auto* column = makeInspectorColumn(*this, 16);
  content_ = column->parentWidget();

  auto* header = new QHBoxLayout();
  glyph_ = new TimerGlyph(content_);
  header->addWidget(glyph_);
  header->addSpacing(4);
  title_ = plainLabel(content_, calendarFont(QFont(), 11, QFont::DemiBold));
  title_->setText(QStringLiteral("Timer"));
  header->addWidget(title_);
  header->addStretch(1);
  close_ = new InspectorCloseButton(QStringLiteral("Close time entry details"), content_);
  connect(close_, &QAbstractButton::clicked, this, [this] { actions_.close(); });
  header->addWidget(close_);
  column->addLayout(header);

  auto* identity = new QVBoxLayout();
  identity->setSpacing(6);
  project_ = plainLabel(content_, calendarFont(QFont(), 19, QFont::DemiBold), true);
  client_ = plainLabel(content_, calendarFont(QFont(), 12), true);
  note_ = plainLabel(content_, calendarFont(QFont(), 13), true);
  note_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  identity->addWidget(project_);
  identity->addWidget(client_);
  identity->addWidget(note_);
  column->addLayout(identity);
  rule_ = rule(content_);
  column->addWidget(rule_);

  editForm_ = new QWidget(content_);
  auto* form = new QVBoxLayout(editForm_);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(16);
  auto* times = new QFormLayout();
  times->setVerticalSpacing(14);
  times->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  start_ = picker(editForm_);
  end_ = picker(editForm_);
  times->addRow(plainLabel(editForm_, calendarFont(QFont(), 13)), start_);
  times->addRow(plainLabel(editForm_, calendarFont(QFont(), 13)), end_);
  static_cast<QLabel*>(times->labelForField(start_))->setText(QStringLiteral("Start"));
  static_cast<QLabel*>(times->labelForField(end_))->setText(QStringLiteral("End"));
  length_ = plainLabel(editForm_, calendarFont(QFont(), 12));
  times->addRow(length_);
  form->addLayout(times);
  connect(start_, &QDateTimeEdit::dateTimeChanged, this, [this] { pickerMoved(true); });
  connect(end_, &QDateTimeEdit::dateTimeChanged, this, [this] { pickerMoved(false); });

  message_ = plainLabel(editForm_, calendarFont(QFont(), 12), true);
  form->addWidget(message_);
  auto* buttons = new QHBoxLayout();
  save_ = new QPushButton(QStringLiteral("Save"), editForm_);
  save_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), editForm_);
  progress_ = new QProgressBar(editForm_);
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedSize(36, 6);
  progress_->setAccessibleName(QStringLiteral("Saving time entry"));
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);
  buttons->addWidget(progress_);
  buttons->addStretch(1);
  form->addLayout(buttons);
  connect(save_, &QPushButton::clicked, this, [this] { actions_.save(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { actions_.cancel(); });
  hint_ = plainLabel(editForm_, calendarFont(QFont(), 12), true);
  hint_->setText(QString::fromUtf8(TimeEntryInspectorModel::hint));
  form->addWidget(hint_);
  deleteRule_ = rule(editForm_);
  form->addWidget(deleteRule_);
  delete_ = new QPushButton(QIcon::fromTheme(QStringLiteral("user-trash")), QStringLiteral("Delete entry"),
                            editForm_);
  delete_->setFlat(true);
  delete_->setCursor(Qt::PointingHandCursor);
  auto* deleteRow = new QHBoxLayout();
  deleteRow->addWidget(delete_);
  deleteRow->addStretch(1);
  form->addLayout(deleteRow);
  connect(delete_, &QPushButton::clicked, this, [this] { actions_.remove(); });
  column->addWidget(editForm_);

  readOnly_ = new QWidget(content_);
  auto* readOnlyColumn = new QVBoxLayout(readOnly_);
  readOnlyColumn->setContentsMargins(0, 0, 0, 0);
  readOnlyColumn->setSpacing(16);
  startedAt_ = plainLabel(readOnly_, QFont());
  notice_ = plainLabel(readOnly_, calendarFont(QFont(), 12), true);
  notice_->setText(QString::fromUtf8(TimeEntryInspectorModel::runningNotice));
  readOnlyColumn->addWidget(startedAt_);
  readOnlyColumn->addWidget(notice_);
  column->addWidget(readOnly_);
  column->addStretch(1);

  setWidget(content_);
  applyColors(ActivityAppearance::of(palette()));
}

void TimeEntryInspector::applyColors(const ActivityAppearance& appearance) {
  QPalette page = content_->palette();
  page.setColor(QPalette::Window, appearance.background);
  page.setColor(QPalette::WindowText, appearance.ink);
  content_->setPalette(page);
  QPalette scroll = palette();
  scroll.setColor(QPalette::Window, appearance.background);
  setPalette(scroll);
  for (QWidget* line : {rule_, deleteRule_}) {
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, appearance.line);
    line->setPalette(palette);
  }
  const QString muted = QStringLiteral("color: %1;").arg(css(appearance.muted));
  for (QLabel* label : {title_, client_, length_, hint_, notice_}) {
    label->setStyleSheet(muted);
  }
  message_->setStyleSheet(QStringLiteral("color: %1;").arg(css(QColor(0xE5, 0x39, 0x35))));
  static_cast<InspectorCloseButton*>(close_)->setColors(appearance.softSurface, appearance.muted);
  static_cast<TimerGlyph*>(glyph_)->setColor(appearance.muted);
  save_->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                     " padding: 5px 14px; font-weight: 600; }"
                     " QPushButton:disabled { background: %2; color: %3; }")
          .arg(css(ActivityAppearance::accent()), css(appearance.softSurface), css(appearance.muted)));
  delete_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 2px 0px; }"
                                        " QPushButton:disabled { color: %2; }")
                             .arg(css(QColor(0xE5, 0x39, 0x35)), css(appearance.muted)));
}

void TimeEntryInspector::setModel(TimeEntryInspectorModel model, const ActivityAppearance& appearance) {
  model_ = std::move(model);
  const TimeEntryInspectorModel& m = *model_;
  applyColors(appearance);
  project_->setText(text(m.entry.projectName));
  client_->setText(text(m.entry.clientName));
  const bool showsNote = m.entry.note && !m.entry.note->empty();
  note_->setText(showsNote ? text(*m.entry.note) : QString());
  note_->setVisible(showsNote);

  const bool editing = m.mode() == TimeEntryInspectorModel::Mode::edit;
  editForm_->setVisible(editing);
  readOnly_->setVisible(!editing);
  close_->setEnabled(m.controlsEnabled());
  if (!editing) {
    startedAt_->setText(text(formats_.clockTime(m.entry.startedAt)));
    return;
  }
  {
    const QSignalBlocker blockStart(start_);
    const QSignalBlocker blockEnd(end_);
    const auto startRange = *m.startRange();
    const auto endRange = *m.endRange();
    start_->setDateTimeRange(pickerTime(startRange.minimum), pickerTime(startRange.maximum));
    end_->setDateTimeRange(pickerTime(endRange.minimum), pickerTime(endRange.maximum));
    // Only a value that moved is written: a picker being typed in keeps its cursor.
    if (start_->dateTime() != pickerTime(m.draft->start)) {
      start_->setDateTime(pickerTime(m.draft->start));
    }
    if (end_->dateTime() != pickerTime(m.draft->end)) {
      end_->setDateTime(pickerTime(m.draft->end));
    }
  }
  start_->setEnabled(m.controlsEnabled());
  end_->setEnabled(m.controlsEnabled());
  length_->setText(text(formats_.length(*m.length())));
  const std::optional<std::string> message = m.message();
  message_->setText(message ? text(*message) : QString());
  message_->setVisible(message.has_value());
  save_->setEnabled(m.saveEnabled());
  cancel_->setEnabled(m.cancelEnabled());
  progress_->setVisible(m.busy);
  delete_->setEnabled(m.controlsEnabled());
}

void TimeEntryInspector::pickerMoved(bool start) {
  if (!model_ || !model_->draft) {
    return;
  }
  const TimeEntryInspectorModel& m = *model_;
  QDateTimeEdit* edit = start ? start_ : end_;
  const std::int64_t value = edit->dateTime().toMSecsSinceEpoch();
  if (start) {
    const Date own = m.entry.startedAt;
    actions_.writeDraft(
        TimeEntryInspectorModel::withStart(m.draft, TimeEntryInspectorModel::picked(value, own)));
  } else {
    const Date own = m.entry.endedAt.value_or(m.draft->end);
    actions_.writeDraft(
        TimeEntryInspectorModel::withEnd(m.draft, TimeEntryInspectorModel::picked(value, own)));
  }
}

}  // namespace tallyvane
