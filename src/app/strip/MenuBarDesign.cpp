#include "app/strip/MenuBarDesign.h"

#include <algorithm>

#include "foundation/Decimal.h"
#include "timers/TodayMoney.h"

namespace tallyvane::MenuBarDesign {

const RunningTimer& sampleTimer() {
  static const RunningTimer timer{
      "00000000-0000-4000-8000-000000000001",
      "00000000-0000-4000-8000-000000000002",
      "Northstar",
      "00000000-0000-4000-8000-000000000003",
      "Website refresh",
      std::nullopt,
      true,
      "Homepage revisions",
      Date::now(),
      sampleElapsedSeconds,
      std::nullopt,
      std::nullopt,
  };
  return timer;
}

MenuBarValues values(MenuBarValues controller, bool whileRunning) {
  MenuBarValues shown = std::move(controller);
  shown.elsewhere.reset();
  if (!whileRunning) {
    shown.timer.reset();
  } else if (!shown.timer) {
    shown.timer = sampleTimer();
    shown.elapsedSeconds = sampleElapsedSeconds;
  }
  if (!shown.todaySeconds) {
    shown.todaySeconds = sampleTodaySeconds;
  }
  if (shown.todayMoney.empty()) {
    shown.todayMoney = {TodayMoney{std::string(sampleCurrency), Decimal(sampleMoneyAmount)}};
  }
  return shown;
}

MenuBarText preview(const MenuBarLayout& layout, const MenuBarValues& controller, bool whileRunning,
                    std::string_view locale) {
  return layout.text(values(controller, whileRunning), locale);
}

std::string chipText(MenuBarItem item, const MenuBarValues& controller, bool whileRunning,
                     std::string_view locale) {
  const MenuBarLayout alone({item}, {item});
  if (std::optional<std::string> text = preview(alone, controller, whileRunning, locale).text()) {
    return *text;
  }
  return std::string(MenuBarItems::title(item, controller.profit));
}

bool allows(const std::optional<MenuBarDrag>& drag, bool whileRunning) {
  return drag && MenuBarLayout::allows(drag->item, whileRunning);
}

bool stripValidates(const std::optional<MenuBarDrag>& drag, bool offersPlainText) {
  return drag && offersPlainText;
}

bool paletteValidates(const std::optional<MenuBarDrag>& drag, bool offersPlainText) {
  return drag && drag->whileRunning && offersPlainText;
}

int index(double x, const std::vector<double>& centers) {
  return MenuBarLayout::insertionIndex(x, centers);
}

std::vector<double> centers(const std::vector<MenuBarItem>& items, const MenuBarChipFrames& frames) {
  std::vector<double> result;
  for (MenuBarItem item : items) {
    if (const auto frame = frames.find(item); frame != frames.end()) {
      result.push_back(frame->second.center());
    }
  }
  return result;
}

StripProposal stripProposal(const std::optional<MenuBarDrag>& drag, bool whileRunning, double x,
                            const std::vector<double>& centers) {
  if (!allows(drag, whileRunning)) {
    return {MenuBarHover::refuse(), DropOperation::forbidden};
  }
  const bool withinStrip = drag->whileRunning == whileRunning;
  return {MenuBarHover::insert(index(x, centers)), withinStrip ? DropOperation::move : DropOperation::copy};
}

std::optional<double> caretX(const std::optional<MenuBarHover>& hover, const std::optional<MenuBarDrag>& drag,
                             const MenuBarLayout& layout, bool whileRunning,
                             const MenuBarChipFrames& frames) {
  if (!hover || hover->kind != MenuBarHover::Kind::insert) {
    return std::nullopt;
  }
  const int at = hover->index;
  if (drag && !layout.moves(drag->item, at, whileRunning)) {
    return std::nullopt;
  }
  std::vector<MenuBarChipFrame> laid;
  for (MenuBarItem item : layout.items(whileRunning)) {
    const auto frame = frames.find(item);
    if (frame == frames.end()) {
      return std::nullopt;
    }
    laid.push_back(frame->second);
  }
  const auto count = static_cast<int>(laid.size());
  if (count == 0) {
    return emptyCaretX;
  }
  if (at <= 0) {
    return laid.front().minX - 1;
  }
  if (at >= count) {
    return laid.back().maxX + 1;
  }
  const auto after = static_cast<std::size_t>(at);
  return (laid[after - 1].maxX + laid[after].minX) * 0.5;
}

std::optional<std::string> refusal(const std::optional<MenuBarHover>& hover,
                                   const std::optional<MenuBarDrag>& drag, bool profit) {
  if (!hover || hover->kind != MenuBarHover::Kind::refuse || !drag) {
    return std::nullopt;
  }
  return std::string(MenuBarItems::title(drag->item, profit)) + " shows only while a timer runs";
}

MenuBarLayout placed(MenuBarLayout layout, const MenuBarDrag& drag, int index, bool whileRunning) {
  layout.insert(drag.item, index, whileRunning);
  return layout;
}

MenuBarLayout moved(MenuBarLayout layout, MenuBarItem item, int offset, bool whileRunning) {
  layout.move(item, offset, whileRunning);
  return layout;
}

MenuBarLayout removed(MenuBarLayout layout, MenuBarItem item, bool whileRunning) {
  layout.remove(item, whileRunning);
  return layout;
}

MenuBarLayout added(MenuBarLayout layout, MenuBarItem item, bool whileRunning) {
  const auto end = static_cast<int>(layout.items(whileRunning).size());
  layout.insert(item, end, whileRunning);
  return layout;
}

MenuBarLayout paletteRemoved(MenuBarLayout layout, const MenuBarDrag& drag) {
  if (drag.whileRunning) {
    layout.remove(drag.item, *drag.whileRunning);
  }
  return layout;
}

}  // namespace tallyvane::MenuBarDesign
