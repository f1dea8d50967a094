#include "strip/MenuBarLayout.h"

#include <algorithm>
#include <cstddef>

#include "foundation/StrictJson.h"
#include "foundation/Text.h"
#include "timers/TimerText.h"

namespace tallyvane {
namespace {

constexpr std::size_t nameLimit = 60;

bool contains(const std::vector<MenuBarItem>& list, MenuBarItem item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

std::vector<MenuBarItem> withoutRepetitions(const std::vector<MenuBarItem>& items, bool idle) {
  std::vector<MenuBarItem> kept;
  for (MenuBarItem item : items) {
    if ((idle && MenuBarItems::needsTimer(item)) || contains(kept, item)) {
      continue;
    }
    kept.push_back(item);
  }
  return kept;
}

struct ItemText {
  std::string segment;
  std::string spoken;
};

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string result;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      result += separator;
    }
    result += parts[i];
  }
  return result;
}

std::optional<ItemText> itemText(MenuBarItem item, const MenuBarValues& values, std::string_view locale) {
  const std::optional<RunningTimer>& timer = values.timer;
  switch (item) {
    case MenuBarItem::note:
      if (!timer) {
        return std::nullopt;
      }
      return ItemText{TimerText::menuItem(timer->title(), nameLimit), timer->title()};
    case MenuBarItem::project:
      if (!timer) {
        return std::nullopt;
      }
      return ItemText{TimerText::menuItem(timer->projectName, nameLimit), timer->projectName};
    case MenuBarItem::client:
      if (!timer) {
        return std::nullopt;
      }
      return ItemText{TimerText::menuItem(timer->clientName, nameLimit), timer->clientName};
    case MenuBarItem::elapsed: {
      if (!timer) {
        return std::nullopt;
      }
      const std::string duration = TimerText::duration(values.elapsedSeconds);
      return ItemText{values.showsSeconds ? TimerText::clock(values.elapsedSeconds) : duration,
                      "running for " + duration};
    }
    case MenuBarItem::todayTime: {
      if (!values.todaySeconds) {
        return std::nullopt;
      }
      const std::string duration = TimerText::duration(*values.todaySeconds);
      return ItemText{duration, duration + " today"};
    }
    case MenuBarItem::todayMoney: {
      if (values.todayMoney.empty()) {
        return std::nullopt;
      }
      std::vector<std::string> amounts;
      for (const TodayMoney& money : values.todayMoney) {
        amounts.push_back(money.formatted(locale));
      }
      const std::string amount = joined(amounts, " + ");
      return ItemText{amount, amount + (values.profit ? " profit" : " earned") + " today"};
    }
  }
  return std::nullopt;
}

std::vector<MenuBarItem> decodedItems(const Json& object, std::string_view key) {
  std::vector<MenuBarItem> items;
  for (const std::string& name :
       StrictJson::asArray(StrictJson::required(object, key), StrictJson::asString)) {
    if (std::optional<MenuBarItem> item = MenuBarItems::fromRawValue(name)) {
      items.push_back(*item);
    }
  }
  return items;
}

Json encodedItems(const std::vector<MenuBarItem>& items) {
  Json array = Json::array();
  for (MenuBarItem item : items) {
    array.push_back(std::string(MenuBarItems::rawValue(item)));
  }
  return array;
}

}  // namespace

MenuBarLayout::MenuBarLayout(const std::vector<MenuBarItem>& running, const std::vector<MenuBarItem>& idle)
    : running_(withoutRepetitions(running, false)), idle_(withoutRepetitions(idle, true)) {}

MenuBarLayout MenuBarLayout::standard() {
  return MenuBarLayout({MenuBarItem::elapsed}, {});
}

bool MenuBarLayout::allows(MenuBarItem item, bool whileRunning) {
  return whileRunning || !MenuBarItems::needsTimer(item);
}

bool MenuBarLayout::insert(MenuBarItem item, int index, bool whileRunning) {
  if (!allows(item, whileRunning)) {
    return false;
  }
  std::vector<MenuBarItem>& items = list(whileRunning);
  std::size_t target = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), items.size());
  const auto present = std::find(items.begin(), items.end(), item);
  if (present != items.end()) {
    const auto position = static_cast<std::size_t>(present - items.begin());
    items.erase(present);
    if (position < target) {
      --target;
    }
  }
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(target), item);
  return true;
}

bool MenuBarLayout::moves(MenuBarItem item, int index, bool whileRunning) const {
  MenuBarLayout copy = *this;
  return copy.insert(item, index, whileRunning) && copy != *this;
}

void MenuBarLayout::remove(MenuBarItem item, bool whileRunning) {
  std::vector<MenuBarItem>& items = list(whileRunning);
  items.erase(std::remove(items.begin(), items.end(), item), items.end());
}

void MenuBarLayout::move(MenuBarItem item, int offset, bool whileRunning) {
  std::vector<MenuBarItem>& items = list(whileRunning);
  const auto present = std::find(items.begin(), items.end(), item);
  if (present == items.end()) {
    return;
  }
  const auto position = static_cast<long long>(present - items.begin());
  const long long other = position + offset;
  if (other < 0 || other >= static_cast<long long>(items.size())) {
    return;
  }
  std::swap(items[static_cast<std::size_t>(position)], items[static_cast<std::size_t>(other)]);
}

int MenuBarLayout::insertionIndex(double x, const std::vector<double>& centers) {
  return static_cast<int>(
      std::count_if(centers.begin(), centers.end(), [x](double center) { return center < x; }));
}

MenuBarText MenuBarLayout::text(const MenuBarValues& values, std::string_view locale) const {
  std::vector<std::string> segments;
  std::vector<std::string> spoken;
  for (MenuBarItem item : items(values.timer.has_value())) {
    std::optional<ItemText> text = itemText(item, values, locale);
    if (!text) {
      continue;
    }
    const bool repeated = std::any_of(segments.begin(), segments.end(), [&](const std::string& segment) {
      return Text::canonicallyEqual(segment, text->segment);
    });
    if (repeated) {
      continue;
    }
    segments.push_back(std::move(text->segment));
    spoken.push_back(std::move(text->spoken));
  }
  // The workspace tells where the shown timer runs, so it follows only the timer's own items.
  const bool showsTimer = std::any_of(running_.begin(), running_.end(), MenuBarItems::needsTimer);
  if (values.elsewhere && values.timer && showsTimer && !segments.empty()) {
    segments.push_back(TimerText::menuItem(values.elsewhere->name, nameLimit));
    spoken.push_back("in " + values.elsewhere->name);
  }
  std::vector<std::string> label = {"Tallyvane", values.timer ? "timer running" : "no timer running"};
  label.insert(label.end(), spoken.begin(), spoken.end());
  return MenuBarText{std::move(segments), joined(label, ", ")};
}

std::string MenuBarLayout::encoded() const {
  Json object = Json::object();
  object["running"] = encodedItems(running_);
  object["idle"] = encodedItems(idle_);
  return StrictJson::dumpCompact(object);
}

MenuBarLayout MenuBarLayout::decoded(std::string_view data) {
  const Json json = StrictJson::parse(data);
  StrictJson::requireObject(json);
  return MenuBarLayout(decodedItems(json, "running"), decodedItems(json, "idle"));
}

MenuBarLayout MenuBarLayout::storedOrStandard(const std::optional<std::string>& data) {
  if (!data) {
    return standard();
  }
  try {
    return decoded(*data);
  } catch (const JsonFormatError&) {
    return standard();
  }
}

}  // namespace tallyvane
