#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tallyvane {

// A rectangle of a gray frame that one engine reads on its own, with the amount of ink (strokes)
// inside it, which is what reading it costs.
struct TextTile {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::uint64_t ink = 0;

  bool operator==(const TextTile&) const = default;
};

// Cuts a window's frame into tiles that engines read in parallel, never through a line of text.
// Ink is a sharp change of gray along a row; columns inked on nearly every row are borders and
// grid lines (a sidebar's edge, a gutter, a scroll bar, a table's rules) and count as blank, so
// are rows that are blank apart from them, and a horizontal rule is a blank row; a tall rectangle
// that cannot be cut otherwise also treats as borders the columns inked down most of it (a scroll
// bar's thumb beside some lines). The heaviest tile is cut next, halving its ink as evenly as a
// blank row, or a wide blank gap between columns of text (a sidebar beside a page), allows, until
// there are `count` tiles or nothing more can be cut.
namespace TextTiles {

// The memory `split` works in, about the frame's size. A caller that cuts frame after frame keeps
// one, so that a frame does not pay for fresh pages again.
struct Scratch {
  std::vector<std::uint8_t> strokes;
};

std::vector<TextTile> split(const std::vector<std::uint8_t>& gray, int width, int height, std::size_t count,
                            Scratch& scratch);
std::vector<TextTile> split(const std::vector<std::uint8_t>& gray, int width, int height, std::size_t count);

}  // namespace TextTiles
}  // namespace tallyvane
