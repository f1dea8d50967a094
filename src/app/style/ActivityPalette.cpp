#include "app/style/ActivityPalette.h"

#include <array>

#include "activity/ActivityCategory.h"

namespace tallyvane::ActivityPalette {
namespace {

constexpr std::array<unsigned, 10> colors = {0xFF5C35, 0xD95770, 0xD99428, 0x9A9C45, 0x58976D,
                                             0x419B91, 0x559BC0, 0x647DC5, 0x9270BC, 0xB66D9A};

QColor rgb(unsigned value) {
  return QColor::fromRgb(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                         static_cast<int>(value & 0xFF));
}

}  // namespace

QColor color(std::string_view key) {
  if (key == "unknown") {
    return rgb(0xA66F37);
  }
  const std::optional<ActivityCategory> category = ActivityCategories::fromRawValue(key);
  const std::size_t index = category ? ActivityCategories::index(*category) : 14;
  return rgb(colors[index % colors.size()]);
}

}  // namespace tallyvane::ActivityPalette
