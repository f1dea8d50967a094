#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/strip/MenuBarDrag.h"
#include "strip/MenuBarItem.h"
#include "strip/MenuBarLayout.h"
#include "strip/MenuBarText.h"
#include "strip/MenuBarValues.h"
#include "timers/RunningTimer.h"

namespace tallyvane {

// A strip's drop feedback: a drop here would go to `index`, or the dragged item is not allowed.
struct MenuBarHover {
  enum class Kind { insert, refuse };

  Kind kind = Kind::refuse;
  int index = 0;

  static MenuBarHover insert(int at) { return {Kind::insert, at}; }
  static MenuBarHover refuse() { return {Kind::refuse, 0}; }

  bool operator==(const MenuBarHover& other) const {
    return kind == other.kind && (kind == Kind::refuse || index == other.index);
  }
};

// A chip's last laid-out horizontal extent in its strip's coordinates.
struct MenuBarChipFrame {
  double minX = 0;
  double maxX = 0;

  double center() const { return (minX + maxX) / 2; }
  bool operator==(const MenuBarChipFrame&) const = default;
};

using MenuBarChipFrames = std::map<MenuBarItem, MenuBarChipFrame>;

// The strip designer's decisions, apart from its widgets: what the previews and chips show, what
// a drop over a strip or the palette would do, where the caret stands, and the layout each edit
// makes. The designer assigns the returned layout to the controller, once per edit.
namespace MenuBarDesign {

inline constexpr std::int64_t sampleElapsedSeconds = 3900;
inline constexpr std::int64_t sampleTodaySeconds = 18720;
inline constexpr std::int64_t sampleMoneyAmount = 540;
inline constexpr std::string_view sampleCurrency = "USD";
// Where the caret stands in an empty strip, just after the sundial.
inline constexpr double emptyCaretX = 31;

// A made-up timer for the running strip while none runs; made on first use, kept for the process.
const RunningTimer& sampleTimer();

// The values a strip shows, from the controller's values at its clock: the running strip always
// as with a timer (the sample while none runs), the idle strip always without one, today's time
// and money filled with samples where the controller has none, and never the other-workspace
// segment.
MenuBarValues values(MenuBarValues controller, bool whileRunning);

// The preview's text for `layout` in one strip.
MenuBarText preview(const MenuBarLayout& layout, const MenuBarValues& controller, bool whileRunning,
                    std::string_view locale);

// The text on one item's chip, or its title when the item has nothing to show.
std::string chipText(MenuBarItem item, const MenuBarValues& controller, bool whileRunning,
                     std::string_view locale);

// The dragged item may go into the strip.
bool allows(const std::optional<MenuBarDrag>& drag, bool whileRunning);

// Whether a strip or the palette takes part in a drag at all: only a drag begun in this designer
// that offers plain text, and for the palette only one begun in a strip.
bool stripValidates(const std::optional<MenuBarDrag>& drag, bool offersPlainText);
bool paletteValidates(const std::optional<MenuBarDrag>& drag, bool offersPlainText);

// The number of chip centres strictly left of `x`: a pointer on a centre inserts before that chip.
int index(double x, const std::vector<double>& centers);
// The centres of the listed items' frames, in list order; items without a frame are skipped.
std::vector<double> centers(const std::vector<MenuBarItem>& items, const MenuBarChipFrames& frames);

enum class DropOperation { copy, move, forbidden };

struct StripProposal {
  MenuBarHover hover;
  DropOperation operation = DropOperation::forbidden;

  bool operator==(const StripProposal&) const = default;
};

// What a drag at `x` over a strip shows and proposes: an insert at the index with copy (from the
// palette or the other strip) or move (within the strip), or a refusal.
StripProposal stripProposal(const std::optional<MenuBarDrag>& drag, bool whileRunning, double x,
                            const std::vector<double>& centers);

// The caret's centre in the strip's coordinates; none unless the hover is an insert that would
// change the list and every item of the list has a frame.
std::optional<double> caretX(const std::optional<MenuBarHover>& hover, const std::optional<MenuBarDrag>& drag,
                             const MenuBarLayout& layout, bool whileRunning, const MenuBarChipFrames& frames);

// The label beside a refusing strip: the dragged item's title and why it is refused.
std::optional<std::string> refusal(const std::optional<MenuBarHover>& hover,
                                   const std::optional<MenuBarDrag>& drag, bool profit);

// The layouts the edits make.
MenuBarLayout placed(MenuBarLayout layout, const MenuBarDrag& drag, int index, bool whileRunning);
MenuBarLayout moved(MenuBarLayout layout, MenuBarItem item, int offset, bool whileRunning);
MenuBarLayout removed(MenuBarLayout layout, MenuBarItem item, bool whileRunning);
// Appends the item to the chosen list (moving it to the end when it is there already).
MenuBarLayout added(MenuBarLayout layout, MenuBarItem item, bool whileRunning);
// Takes a strip's dragged item out of the list it came from; a palette drag changes nothing.
MenuBarLayout paletteRemoved(MenuBarLayout layout, const MenuBarDrag& drag);

}  // namespace MenuBarDesign
}  // namespace tallyvane
