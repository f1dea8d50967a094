#include "app/strip/MenuBarStrip.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

#include "app/strip/MenuBarAccessibility.h"
#include "app/strip/MenuBarChip.h"
#include "app/strip/MenuBarDesignerStyle.h"
#include "app/strip/MenuBarGlyphLabel.h"
#include "app/strip/MenuBarImage.h"
#include "app/strip/MenuBarTypography.h"
#include "foundation/LinuxWords.h"

namespace tallyvane {
namespace {

constexpr qreal cornerRadius = 8;
constexpr int caretWidth = 2;
constexpr int caretHeight = 18;
constexpr int refusalInset = 10;
const QString plainText = QStringLiteral("text/plain");

// The strip's text face at the desktop's menu size, in logical pixels as the tray strip counts.
QFont stripFont() {
  const qreal size = MenuBarTypography::menuFontSize();
  QFont font = MenuBarTypography::makeFont(size, QFont::Normal);
  font.setPixelSize(static_cast<int>(std::lround(size)));
  return font;
}

class Caret final : public QWidget {
 public:
  explicit Caret(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(caretWidth, caretHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), caretWidth / 2.0, caretWidth / 2.0);
    painter.fillPath(capsule, ActivityAppearance::accent());
  }
};

// The bare mark, in its own colours in the running strip and in the text colour in the idle one.
class Sundial final : public QWidget {
 public:
  Sundial(bool running, QWidget* parent) : QWidget(parent), image_(MenuBarImage::make({}, running, false)) {
    setFixedSize(image_.size());
    MenuBarAccessibility::hide(*this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0),
                      image_.image(devicePixelRatioF(), MenuBarDesignerStyle::primary(palette())));
  }

 private:
  MenuBarImage image_;
};

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& ink, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ink);
  label->setPalette(palette);
  return label;
}

}  // namespace

MenuBarStrip::MenuBarStrip(bool whileRunning, MenuBarDragging& dragging, Edits edits, QWidget* parent)
    : QWidget(parent), whileRunning_(whileRunning), dragging_(dragging), edits_(std::move(edits)) {
  setAcceptDrops(true);
  setFixedHeight(stripHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(QString::fromUtf8(
      LinuxWords::sentence(whileRunning ? "Menu bar while a timer runs" : "Menu bar when no timer runs")));
  row_ = new QWidget(this);
  rowLayout_ = new QHBoxLayout(row_);
  rowLayout_->setContentsMargins(0, 0, 0, 0);
  rowLayout_->setSpacing(0);
  caret_ = new Caret(this);
  caret_->hide();
  refusal_ = new MenuBarGlyphLabel(MenuBarGlyphs::Glyph::noSign, this);
  refusal_->setFont(MenuBarDesignerStyle::caption(font()));
  refusal_->hide();
}

void MenuBarStrip::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The row's labels hold colours of the palette: a new scheme builds it again. The designer's own
  // refresh comes before this strip has the new palette.
  if (event->type() == QEvent::PaletteChange) {
    const std::vector<QString> texts = texts_;
    setContent(layout_, profit_, texts);
  }
}

void MenuBarStrip::setContent(const MenuBarLayout& layout, bool profit, const std::vector<QString>& texts) {
  layout_ = layout;
  profit_ = profit;
  texts_ = texts;
  // The old row goes later: an edit may come from one of its own chips or buttons.
  while (QLayoutItem* old = rowLayout_->takeAt(0)) {
    if (QWidget* widget = old->widget()) {
      widget->removeEventFilter(this);
      widget->hide();
      widget->deleteLater();
    }
    delete old;
  }
  chips_.clear();

  const QFont font = stripFont();
  const QColor ink = MenuBarDesignerStyle::primary(palette());
  rowLayout_->addWidget(new Sundial(whileRunning_, row_));
  rowLayout_->addSpacing(5);
  const std::vector<MenuBarItem>& items = layout.items(whileRunning_);
  if (items.empty()) {
    rowLayout_->addSpacing(2);
    rowLayout_->addWidget(plainLabel(QStringLiteral("Only the sundial"), font,
                                     MenuBarDesignerStyle::tertiary(palette()), row_));
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuBarItem item = items[i];
    if (i > 0) {
      QLabel* dot = plainLabel(QStringLiteral("\u00B7"), font, ink, row_);
      MenuBarAccessibility::hide(*dot);
      rowLayout_->addWidget(dot);
    }
    MenuBarChip::Content content{
        item,
        i < texts.size() ? texts[i] : QString(),
        QString::fromUtf8(MenuBarItems::title(item, profit)),
        whileRunning_,
        i == 0,
        i + 1 == items.size(),
    };
    MenuBarChip::Actions actions{
        edits_.began,
        [this, item](int offset) { edits_.move(item, offset); },
        [this, item] { edits_.remove(item); },
    };
    auto* chip = new MenuBarChip(std::move(content), std::move(actions), row_);
    chip->setFont(font);
    chip->installEventFilter(this);
    rowLayout_->addWidget(chip);
    chips_.push_back(chip);
  }
  rowLayout_->addStretch();
  rowLayout_->activate();
  for (MenuBarChip* chip : chips_) {
    if (chip->width() > 0) {
      frames_[chip->item()] = {static_cast<double>(chip->x()),
                               static_cast<double>(chip->x() + chip->width())};
    }
  }
  updateOverlays();
  update();
}

bool MenuBarStrip::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
    for (MenuBarChip* chip : chips_) {
      if (chip == watched) {
        frames_[chip->item()] = {static_cast<double>(chip->x()),
                                 static_cast<double>(chip->x() + chip->width())};
        updateOverlays();
      }
    }
  }
  return false;
}

void MenuBarStrip::resizeEvent(QResizeEvent*) {
  row_->setGeometry(rowInset, 0, width() - rowInset, stripHeight);
  updateOverlays();
}

std::optional<double> MenuBarStrip::caretX() const {
  return MenuBarDesign::caretX(hover_, dragging_.current, layout_, whileRunning_, frames_);
}

std::optional<QString> MenuBarStrip::refusal() const {
  if (const std::optional<std::string> text = MenuBarDesign::refusal(hover_, dragging_.current, profit_)) {
    return QString::fromStdString(*text);
  }
  return std::nullopt;
}

std::vector<double> MenuBarStrip::centers() const {
  return MenuBarDesign::centers(layout_.items(whileRunning_), frames_);
}

double MenuBarStrip::rowX(const QPointF& position) const {
  return position.x() - rowInset;
}

void MenuBarStrip::setHover(std::optional<MenuBarHover> hover) {
  if (hover_ == hover) {
    return;
  }
  hover_ = hover;
  updateOverlays();
  update();
}

void MenuBarStrip::updateOverlays() {
  if (const std::optional<double> x = caretX()) {
    caret_->move(rowInset + static_cast<int>(std::lround(*x - caretWidth / 2.0)),
                 (stripHeight - caretHeight) / 2);
    caret_->show();
    caret_->raise();
  } else {
    caret_->hide();
  }
  if (const std::optional<QString> text = refusal()) {
    refusal_->setInk(MenuBarDesignerStyle::secondary(palette()));
    refusal_->setText(*text);
    refusal_->resize(refusal_->sizeHint());
    refusal_->move(width() - refusalInset - refusal_->width(), (stripHeight - refusal_->height()) / 2);
    refusal_->show();
    refusal_->raise();
  } else {
    refusal_->hide();
  }
}

QColor MenuBarStrip::background(const std::optional<MenuBarHover>& hover,
                                ActivityAppearance::ColorScheme scheme) {
  if (hover && hover->kind == MenuBarHover::Kind::insert) {
    return MenuBarDesignerStyle::withAlpha(ActivityAppearance::accent(), 0.08);
  }
  return scheme == ActivityAppearance::ColorScheme::dark ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 10);
}

QColor MenuBarStrip::border(const std::optional<MenuBarHover>& hover, const QColor& primary) {
  if (hover && hover->kind == MenuBarHover::Kind::insert) {
    return ActivityAppearance::accent();
  }
  return MenuBarDesignerStyle::withAlpha(primary, 0.1);
}

void MenuBarStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
  painter.fillPath(shape, background(hover_, ActivityAppearance::colorScheme(palette())));
  painter.setPen(QPen(border(hover_, MenuBarDesignerStyle::primary(palette())), 1));
  painter.drawPath(shape);
}

void MenuBarStrip::propose(QDragMoveEvent& event) {
  const MenuBarDesign::StripProposal proposal =
      MenuBarDesign::stripProposal(dragging_.current, whileRunning_, rowX(event.position()), centers());
  setHover(proposal.hover);
  switch (proposal.operation) {
    case MenuBarDesign::DropOperation::copy:
      event.setDropAction(Qt::CopyAction);
      event.accept();
      break;
    case MenuBarDesign::DropOperation::move:
      event.setDropAction(Qt::MoveAction);
      event.accept();
      break;
    case MenuBarDesign::DropOperation::forbidden:
      event.setDropAction(Qt::IgnoreAction);
      event.ignore();
      break;
  }
}

void MenuBarStrip::dragEnterEvent(QDragEnterEvent* event) {
  if (!MenuBarDesign::stripValidates(dragging_.current, event->mimeData()->hasFormat(plainText))) {
    event->ignore();
    return;
  }
  propose(*event);
  // Taken whenever the drag is ours: only then do the moves that keep the hover current follow.
  event->accept();
}

void MenuBarStrip::dragMoveEvent(QDragMoveEvent* event) {
  if (!MenuBarDesign::stripValidates(dragging_.current, event->mimeData()->hasFormat(plainText))) {
    setHover(std::nullopt);
    event->ignore();
    return;
  }
  propose(*event);
}

void MenuBarStrip::dragLeaveEvent(QDragLeaveEvent*) {
  setHover(std::nullopt);
}

void MenuBarStrip::hideEvent(QHideEvent* event) {
  // Hidden in the middle of a drag (the sheet closed): no caret waits for the next showing.
  setHover(std::nullopt);
  QWidget::hideEvent(event);
}

void MenuBarStrip::dropEvent(QDropEvent* event) {
  setHover(std::nullopt);
  const std::optional<MenuBarDrag> drag = std::exchange(dragging_.current, std::nullopt);
  if (!MenuBarDesign::allows(drag, whileRunning_)) {
    event->ignore();
    return;
  }
  const int at = MenuBarDesign::index(rowX(event->position()), centers());
  event->setDropAction(drag->whileRunning == whileRunning_ ? Qt::MoveAction : Qt::CopyAction);
  event->accept();
  edits_.place(*drag, at);
}

}  // namespace tallyvane
