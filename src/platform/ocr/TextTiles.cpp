#include "platform/ocr/TextTiles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace tallyvane::TextTiles {
namespace {

// A gray step between neighbours at least this large is a stroke.
constexpr int inkStep = 20;
// Columns with a stroke on at least this share of the rows are borders, not text.
constexpr double borderShare = 0.7;
// Tiles narrower or lower than this are not worth an engine of their own.
constexpr int smallestSide = 24;
// Blank columns between two columns of text allow a cut between them when a border runs there,
// or when they are this many text heights wide; narrower gaps are the spaces between words.
constexpr double gapInTextHeights = 2.5;
constexpr int smallestGap = 16;
// Only rectangles this tall look for borders of their own: in a lower one, a letter's stem would
// run down most of it.
constexpr int tallEnoughForOwnBorders = 120;

struct Ink {
  int width = 0;
  int height = 0;
  const std::uint8_t* at = nullptr;  // 1 where a stroke ends, borders left out
  std::vector<bool> border;          // per column

  const std::uint8_t& operator()(int x, int y) const {
    return at[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

Ink inkOf(const std::vector<std::uint8_t>& gray, int width, int height, Scratch& scratch) {
  // Every byte is written below: the strokes of the last frame need no clearing.
  scratch.strokes.resize(gray.size());
  std::vector<std::uint32_t> strokesInColumn(static_cast<std::size_t>(width), 0);
  // Plain pointers and no branches: this runs over every pixel of every tick that reads anything.
  const std::uint8_t* source = gray.data();
  std::uint8_t* strokes = scratch.strokes.data();
  std::uint32_t* columnStrokes = strokesInColumn.data();
  for (int y = 0; y < height; ++y, source += width, strokes += width) {
    strokes[0] = 0;
    for (int x = 1; x < width; ++x) {
      const int step = source[x] - source[x - 1];
      const auto stroke = static_cast<std::uint8_t>(step >= inkStep || step <= -inkStep);
      strokes[x] = stroke;
      columnStrokes[x] += stroke;
    }
  }
  Ink ink{width, height, scratch.strokes.data(), std::vector<bool>(static_cast<std::size_t>(width))};
  const double borderRows = borderShare * height;
  for (int x = 0; x < width; ++x) {
    if (columnStrokes[x] < borderRows) {
      continue;
    }
    ink.border[static_cast<std::size_t>(x)] = true;
    for (int y = 0; y < height; ++y) {
      scratch.strokes[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)] = 0;
    }
  }
  return ink;
}

struct Cut {
  bool acrossRows = false;  // true: a blank row; false: a blank gap between columns
  int at = 0;               // first row or column of the second part
  std::uint64_t before = 0;
  std::uint64_t error = 0;
};

// The blank position whose ink before it is nearest to `wanted`; `lines` is the ink per row (or
// column) of the rectangle, and `allowed` says whether a blank run [begin, end) may be cut. The cut
// lies in the middle of its run.
template <class Allowed>
std::optional<Cut> bestCut(const std::vector<std::uint64_t>& lines, int first, std::uint64_t wanted,
                           bool acrossRows, const Allowed& allowed) {
  std::optional<Cut> best;
  const int count = static_cast<int>(lines.size());
  std::uint64_t before = 0;
  int position = 0;
  while (position < count) {
    if (lines[static_cast<std::size_t>(position)] != 0) {
      before += lines[static_cast<std::size_t>(position)];
      ++position;
      continue;
    }
    int end = position;
    while (end < count && lines[static_cast<std::size_t>(end)] == 0) {
      ++end;
    }
    const int middle = (position + end) / 2;
    const bool inside = middle >= smallestSide && count - middle >= smallestSide;
    if (inside && before > 0 && end < count && allowed(position, end)) {
      const std::uint64_t error = before > wanted ? before - wanted : wanted - before;
      if (!best || error < best->error) {
        best = Cut{acrossRows, first + middle, before, error};
      }
    }
    position = end;
  }
  return best;
}

// The usual height of the rectangle's lines of text: the median run of inked rows.
int textHeight(const std::vector<std::uint64_t>& rows) {
  std::vector<int> runs;
  int run = 0;
  for (const std::uint64_t row : rows) {
    if (row != 0) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  if (run > 0) {
    runs.push_back(run);
  }
  if (runs.empty()) {
    return 0;
  }
  std::nth_element(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(runs.size() / 2), runs.end());
  return runs[runs.size() / 2];
}

// A rectangle with its ink and the cut that halves its ink best, if it can be cut at all.
struct Piece {
  TextTile tile;
  std::optional<Cut> cut;
};

// The best cut of a rectangle whose ink per row and per column is given; `border` marks the
// columns (of the rectangle) that count as borders besides the frame's own.
std::optional<Cut> bestCutOf(const Ink& ink, const TextTile& tile, const std::vector<std::uint64_t>& rows,
                             const std::vector<std::uint64_t>& columns, std::uint64_t total,
                             const std::vector<bool>& border) {
  const std::uint64_t wanted = total / 2;
  const std::optional<Cut> across = bestCut(rows, tile.top, wanted, true, [](int, int) { return true; });
  const int wideGap = std::max(smallestGap, static_cast<int>(gapInTextHeights * textHeight(rows)));
  const std::optional<Cut> between =
      bestCut(columns, tile.left, wanted, false, [&ink, &tile, &border, wideGap](int begin, int end) {
        if (end - begin >= wideGap) {
          return true;
        }
        for (int x = begin; x < end; ++x) {
          if (ink.border[static_cast<std::size_t>(tile.left + x)] || border[static_cast<std::size_t>(x)]) {
            return true;
          }
        }
        return false;
      });
  // Whole lines are what an engine reads best: a row wins a tie.
  return !between || (across && across->error <= between->error) ? across : between;
}

// The ink per row and per column of the tile, and in all.
std::uint64_t sumInk(const Ink& ink, const TextTile& tile, std::vector<std::uint64_t>& rows,
                     std::vector<std::uint64_t>& columns) {
  // This runs over the whole frame for each round of cuts, so strokes, each 0 or 1, are added
  // eight at a time: a row's eight bytes in one multiplication, and eight columns in one 64-bit
  // word whose bytes count up to 255 rows before they are moved into the columns' sums.
  constexpr std::uint64_t everyByte = 0x0101010101010101;
  constexpr int rowsPerWord = 255;
  const int words = tile.width / 8;
  std::vector<std::uint64_t> counts(static_cast<std::size_t>(words), 0);
  std::fill(columns.begin(), columns.end(), 0);
  const auto moveCounts = [&counts, &columns] {
    for (std::size_t word = 0; word < counts.size(); ++word) {
      for (std::size_t byte = 0; byte < 8; ++byte) {
        const std::size_t shift = std::endian::native == std::endian::little ? byte : 7 - byte;
        columns[word * 8 + byte] += (counts[word] >> (8 * shift)) & 0xFF;
      }
      counts[word] = 0;
    }
  };
  std::uint64_t total = 0;
  for (int y = 0; y < tile.height; ++y) {
    const std::uint8_t* strokes = &ink(tile.left, tile.top + y);
    std::uint64_t rowInk = 0;
    for (int word = 0; word < words; ++word) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, strokes + static_cast<std::ptrdiff_t>(word) * 8, sizeof eight);
      counts[static_cast<std::size_t>(word)] += eight;
      rowInk += (eight * everyByte) >> 56;
    }
    for (int x = words * 8; x < tile.width; ++x) {
      rowInk += strokes[x];
      columns[static_cast<std::size_t>(x)] += strokes[x];
    }
    rows[static_cast<std::size_t>(y)] = rowInk;
    total += rowInk;
    if ((y + 1) % rowsPerWord == 0) {
      moveCounts();
    }
  }
  moveCounts();
  return total;
}

// Takes the `border` columns' ink out of the sums.
std::uint64_t withoutBorders(const Ink& ink, const TextTile& tile, const std::vector<bool>& border,
                             std::vector<std::uint64_t>& rows, std::vector<std::uint64_t>& columns,
                             std::uint64_t total) {
  for (int x = 0; x < tile.width; ++x) {
    if (!border[static_cast<std::size_t>(x)]) {
      continue;
    }
    for (int y = 0; y < tile.height; ++y) {
      rows[static_cast<std::size_t>(y)] -= ink(tile.left + x, tile.top + y);
    }
    total -= columns[static_cast<std::size_t>(x)];
    columns[static_cast<std::size_t>(x)] = 0;
  }
  return total;
}

Piece measure(const Ink& ink, TextTile tile) {
  std::vector<bool> border(static_cast<std::size_t>(tile.width), false);
  std::vector<std::uint64_t> rows(static_cast<std::size_t>(tile.height), 0);
  std::vector<std::uint64_t> columns(static_cast<std::size_t>(tile.width), 0);
  tile.ink = sumInk(ink, tile, rows, columns);
  if (tile.ink == 0) {
    return {tile, std::nullopt};
  }
  std::optional<Cut> cut = bestCutOf(ink, tile, rows, columns, tile.ink, border);
  if (cut || tile.height < tallEnoughForOwnBorders) {
    return {tile, cut};
  }
  // A scroll bar's thumb, a box's sides or a selection's edges beside some of the lines: columns
  // inked down most of this rectangle, though not of the frame, are its borders.
  bool any = false;
  for (std::size_t x = 0; x < columns.size(); ++x) {
    border[x] = static_cast<double>(columns[x]) >= borderShare * tile.height;
    any = any || border[x];
  }
  if (!any) {
    return {tile, cut};
  }
  const std::uint64_t text = withoutBorders(ink, tile, border, rows, columns, tile.ink);
  return {tile, text == 0 ? std::nullopt : bestCutOf(ink, tile, rows, columns, text, border)};
}

std::pair<TextTile, TextTile> cutApart(const TextTile& tile, const Cut& cut) {
  TextTile first = tile;
  TextTile second = tile;
  if (cut.acrossRows) {
    first.height = cut.at - tile.top;
    second.top = cut.at;
    second.height = tile.top + tile.height - cut.at;
  } else {
    first.width = cut.at - tile.left;
    second.left = cut.at;
    second.width = tile.left + tile.width - cut.at;
  }
  return {first, second};
}

}  // namespace

std::vector<TextTile> split(const std::vector<std::uint8_t>& gray, int width, int height, std::size_t count) {
  Scratch scratch;
  return split(gray, width, height, count, scratch);
}

std::vector<TextTile> split(const std::vector<std::uint8_t>& gray, int width, int height, std::size_t count,
                            Scratch& scratch) {
  std::vector<TextTile> tiles;
  if (width <= 0 || height <= 0 ||
      gray.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return tiles;
  }
  // The heaviest piece is halved until there are enough, so the heaviest tile, which sets when
  // the last engine finishes, is as light as the cuts allow.
  const Ink ink = inkOf(gray, width, height, scratch);
  std::vector<Piece> pieces;
  const auto keep = [&pieces](Piece piece) {
    if (piece.tile.ink > 0) {
      pieces.push_back(std::move(piece));
    }
  };
  keep(measure(ink, TextTile{0, 0, width, height, 0}));
  while (pieces.size() < std::max<std::size_t>(count, 1)) {
    const auto heaviest = std::max_element(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
      return !a.cut || (b.cut && a.tile.ink < b.tile.ink);
    });
    if (heaviest == pieces.end() || !heaviest->cut) {
      break;
    }
    const auto [first, second] = cutApart(heaviest->tile, *heaviest->cut);
    pieces.erase(heaviest);
    keep(measure(ink, first));
    keep(measure(ink, second));
  }
  for (const Piece& piece : pieces) {
    tiles.push_back(piece.tile);
  }
  return tiles;
}

}  // namespace tallyvane::TextTiles
