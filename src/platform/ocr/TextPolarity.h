#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tallyvane {

// Turns light text on dark grounds into dark text on light ground, region by region, before
// Tesseract reads a frame. Tesseract reads dark on light best; light on dark it reads slowly (each
// line a second time, inverted) and, where the dark ground is a fill beside a light page (a message
// bubble, a status bar, a dark sidebar), often not at all, since its one threshold for the page
// turns the fill and its text into one dark blot.
//
// A dark ground is a connected area of dark pixels wide enough to hold a solid square of
// `fillSide` pixels, which no stroke of text is. It and everything it encloses (its text, their
// counters) is stretched so that the ground becomes white and the lightest text black. Light
// areas inside it that are grounds themselves (a light panel in a dark window) keep their own
// colours, and so does dark text on light ground.
namespace TextPolarity {

inline constexpr int fillSide = 16;

// The memory `normalize` works in, several times the frame's size on a busy dark window. A caller
// that normalizes frame after frame keeps one, so that a frame does not pay for fresh pages
// again; destroying it gives the memory back.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(Scratch&&) noexcept;
  Scratch& operator=(Scratch&&) noexcept;

  struct Buffers;
  Buffers& buffers();

 private:
  std::unique_ptr<Buffers> buffers_;
};

void normalize(std::vector<std::uint8_t>& gray, int width, int height, Scratch& scratch);
void normalize(std::vector<std::uint8_t>& gray, int width, int height);

}  // namespace TextPolarity
}  // namespace tallyvane
