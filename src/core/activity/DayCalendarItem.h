#pragma once

#include <concepts>

#include "foundation/Date.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// Reads an item's identity, start and end whether the type keeps them as fields or computes them
// (an episode stores its id but computes its start; a session computes all three).
template <class T>
requires requires(const T& item) {
  { item.id() } -> std::convertible_to<Uuid>;
} || requires(const T& item) {
  { item.id } -> std::convertible_to<Uuid>;
}
Uuid dayCalendarItemID(const T& item) {
  if constexpr (requires {
                  { item.id() } -> std::convertible_to<Uuid>;
                }) {
    return item.id();
  } else {
    return item.id;
  }
}

template <class T>
requires requires(const T& item) {
  { item.start() } -> std::convertible_to<Date>;
} || requires(const T& item) {
  { item.start } -> std::convertible_to<Date>;
}
Date dayCalendarItemStart(const T& item) {
  if constexpr (requires {
                  { item.start() } -> std::convertible_to<Date>;
                }) {
    return item.start();
  } else {
    return item.start;
  }
}

template <class T>
requires requires(const T& item) {
  { item.end() } -> std::convertible_to<Date>;
} || requires(const T& item) {
  { item.end } -> std::convertible_to<Date>;
}
Date dayCalendarItemEnd(const T& item) {
  if constexpr (requires {
                  { item.end() } -> std::convertible_to<Date>;
                }) {
    return item.end();
  } else {
    return item.end;
  }
}

// Anything the day layout can place: an identifier, a start and an end, as fields or as members
// that compute them. The end may lie before the start; the layout drops items with nothing left
// inside the day.
template <class T>
concept DayCalendarItem = requires(const T& item) {
  { dayCalendarItemID(item) } -> std::same_as<Uuid>;
  { dayCalendarItemStart(item) } -> std::same_as<Date>;
  { dayCalendarItemEnd(item) } -> std::same_as<Date>;
};

}  // namespace tallyvane
