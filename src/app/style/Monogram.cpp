#include "app/style/Monogram.h"

#include <QTextBoundaryFinder>

namespace tallyvane::Monogram {

QString initial(const QString& text) {
  if (text.isEmpty())
    return {};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  const qsizetype end = finder.toNextBoundary();
  return text.left(end > 0 ? end : text.size()).toUpper();
}

}  // namespace tallyvane::Monogram
