#pragma once

#include <QLayout>
#include <QList>
#include <QRect>

#include <optional>

namespace tallyvane {

// Places its items left to right at their preferred sizes and wraps them onto further rows. The
// first item of a row stays there however wide it is; an item wider than the row is asked again
// for the row's width. Items of a row share its top edge.
class FlowLayout final : public QLayout {
 public:
  FlowLayout(int spacing, int lineSpacing, QWidget* parent = nullptr);
  ~FlowLayout() override;

  int horizontalSpacing() const { return spacing_; }
  int lineSpacing() const { return lineSpacing_; }
  void setHorizontalSpacing(int spacing);
  void setLineSpacing(int spacing);

  // The space the items take in `width` (inside the margins), or on one row without a width.
  QSize sizeThatFits(std::optional<int> width) const;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // One frame per item, in order, relative to the top-left corner of the contents; none for an
  // item that takes no place.
  QList<std::optional<QRect>> arrange(std::optional<int> width) const;

  QList<QLayoutItem*> items_;
  int spacing_;
  int lineSpacing_;
};

}  // namespace tallyvane
