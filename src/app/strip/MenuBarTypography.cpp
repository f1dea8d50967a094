#include "app/strip/MenuBarTypography.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <optional>

#include "foundation/Text.h"

namespace tallyvane {
namespace {

const std::string separator = " \u00B7 ";

std::string joined(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  std::string result;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) {
      result += separator;
    }
    result += parts[i];
  }
  return result;
}

bool startsWithWhitespace(const std::string& character) {
  const QList<uint> codePoints = QString::fromStdString(character).toUcs4();
  return !codePoints.isEmpty() && Text::isWhitespaceOrNewline(static_cast<char32_t>(codePoints.front()));
}

struct Pair {
  std::string top;
  std::string bottom;
};

// A single segment splits at its white space, or between any two characters when it has none.
std::vector<Pair> splitsOf(const std::string& line) {
  const std::vector<std::string> characters = Text::characters(line);
  std::vector<std::size_t> points;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (startsWithWhitespace(characters[i])) {
      points.push_back(i);
    }
  }
  if (points.empty()) {
    for (std::size_t i = 1; i < characters.size(); ++i) {
      points.push_back(i);
    }
  }
  std::vector<Pair> pairs;
  for (std::size_t point : points) {
    std::string top;
    std::string bottom;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      (i < point ? top : bottom) += characters[i];
    }
    Pair pair{Text::trimmingWhitespace(top), Text::trimmingWhitespace(bottom)};
    if (!pair.top.empty() && !pair.bottom.empty()) {
      pairs.push_back(std::move(pair));
    }
  }
  return pairs;
}

}  // namespace

MenuBarTypography::MenuBarTypography(const std::vector<std::string>& segments,
                                     const MenuBarTextMeasure& measure) {
  std::vector<std::string> kept;
  std::copy_if(segments.begin(), segments.end(), std::back_inserter(kept),
               [](const std::string& segment) { return !segment.empty(); });
  const std::string line = joined(kept, 0, kept.size());
  const auto width = [&measure](const std::string& text, const QFont& in) {
    return measure.width(QString::fromStdString(text), in);
  };

  const QFont base = makeFont(menuFontSize(), QFont::Normal);
  if (width(line, base) <= greatestWidth) {
    font = base;
    if (!line.empty()) {
      rows = {line};
    }
    return;
  }

  font = makeFont(twoRowSize, QFont::Medium);
  std::vector<Pair> pairs;
  if (kept.size() >= 2) {
    for (std::size_t k = 1; k < kept.size(); ++k) {
      pairs.push_back({joined(kept, 0, k), joined(kept, k, kept.size())});
    }
  } else {
    pairs = splitsOf(line);
  }
  if (pairs.empty()) {
    rows = {line};
    return;
  }
  std::optional<qreal> narrowest;
  for (const Pair& pair : pairs) {
    const qreal wider = std::max(width(pair.top, font), width(pair.bottom, font));
    // Only a strictly narrower pair wins, so the earliest of equals stays.
    if (!narrowest || wider < *narrowest) {
      narrowest = wider;
      rows = {pair.top, pair.bottom};
    }
  }
}

QFont MenuBarTypography::makeFont(qreal size, QFont::Weight weight) {
  QFont face(QStringLiteral("DejaVu Sans"));
  face.setStretch(QFont::Condensed);
  face.setPointSizeF(size);
  face.setWeight(weight);
  return face;
}

qreal MenuBarTypography::menuFontSize() {
  // The strip is 18 points high; larger type would leave it.
  constexpr qreal largest = 13;
  const QFont menu = QApplication::font("QMenuBar");
  qreal size = menu.pixelSize() > 0 ? menu.pixelSize() : 0;
  if (size <= 0 && menu.pointSizeF() > 0) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    size = menu.pointSizeF() * (screen ? screen->logicalDotsPerInchY() : 96.0) / 72.0;
  }
  return size > 0 ? std::min(size, largest) : largest;
}

}  // namespace tallyvane
