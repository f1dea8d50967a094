#pragma once

#include <QAbstractButton>
#include <QImage>

#include <QFont>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "activity/ActivityDay.h"
#include "app/calendar/SummarizingRing.h"
#include "app/calendar/TileBackdrops.h"
#include "app/style/ActivityAppearance.h"

namespace tallyvane {

class AppearancePreference;
class CalendarModel;

// One session of the shown day on the timeline: a painted button holding the finished card (start
// time, title, up to three application icons, category tag) or, while no summary exists, the
// summarising placeholder with its ring, phrases and shimmer. A click and the pointer go to the
// calendar's controller; so do Space and Return while the card has the keyboard focus, which it
// draws. The card keeps no state of its own beyond what it draws. It runs no clock: whoever shows
// it asks `isAnimating` and repaints it at most 30 times a second (the timeline does so only for
// the cards in view), and what it draws from is `Shared` by all cards.
class SessionCard final : public QAbstractButton {
  Q_OBJECT

 public:
  using IconSource = std::function<QImage(const std::optional<std::string>&)>;
  // The pictures all cards of a timeline draw from.
  struct Shared {
    SummarizingRing ring;
    TileBackdrops backdrops;
  };

  SessionCard(CalendarModel& controller, const AppearancePreference& preference, IconSource icons,
              Shared& shared, QWidget* parent = nullptr);

  // The block to show; the state's selection and hover decide the shade.
  void setBlock(const ActivityDay::Block& block);
  void refresh();

  const ActivityDay::Block& block() const { return *block_; }
  bool isSelectedCard() const;
  bool isHoveredCard() const;
  // The card wants frames: shown, summarising or fading into its summary, and motion allowed.
  bool isAnimating() const;
  // The rectangle, in the parent's coordinates, that one frame of the animation repaints.
  QRect frameRect() const;
  // The glow behind a summarising card, drawn by the timeline under the card.
  void paintGlow(QPainter& painter, const QRectF& cardRect) const;
  bool hasGlow() const { return block_ && block_->isPending; }

  // The rectangle of the application icons, in the card's coordinates (empty without apps).
  QRectF appStackRect() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void paintFinished(QPainter& painter, const ActivityAppearance& appearance, const QRectF& rect,
                     double opacity, double rise) const;
  void paintSummarizing(QPainter& painter, const ActivityAppearance& appearance, const QRectF& rect,
                        double opacity) const;
  bool isCrossFading() const;
  double now() const;

  // A text as last cut to a width in a font, with its advance. A zoom or a frame paints the same
  // texts at the same widths again: measuring them again was most of what their drawing cost.
  struct Measured {
    QString text;
    QFont font;
    qreal width = -1;
    QString shown;
    qreal advance = 0;
  };
  static const Measured& measure(Measured& kept, const QString& text, const QFont& font, qreal width);
  // The category tag's label and its advance in the tag's font.
  const Measured& tag() const;

  CalendarModel& controller_;
  const AppearancePreference& preference_;
  IconSource icons_;
  Shared& shared_;
  std::optional<ActivityDay::Block> block_;
  // The selection and hover the card was last asked to show.
  bool selected_ = false;
  bool hovered_ = false;
  // When the summary arrived, for the cross-fade from the placeholder.
  std::optional<double> finishedAt_;
  // The phrase shown before the current one and when it changed, for its fade.
  mutable int lastPhrase_ = -1;
  mutable int previousPhrase_ = -1;
  mutable double phraseChangedAt_ = 0;
  mutable Measured tag_;
  mutable Measured title_;
  mutable std::map<int, Measured> phrases_;
};

}  // namespace tallyvane
