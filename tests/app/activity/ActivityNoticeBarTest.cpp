#include "app/activity/ActivityNoticeBar.h"

#include <gtest/gtest.h>

#include <vector>

namespace tallyvane {
namespace {

using Bar = ActivityNoticeBar;

TEST(ActivityNoticeBarTest, TheBarFollowsReadinessPermissionAndError) {
  struct Row {
    bool ready;
    bool permission;
    std::optional<std::string> error;
    std::optional<Bar> bar;
  };
  const std::string failure = "Couldn\u2019t save your settings. Try again.";
  const std::vector<Row> rows = {
      {true, true, failure, Bar{Bar::Symbol::error, failure, Bar::Action::settings}},
      {true, false, failure, Bar{Bar::Symbol::error, failure, Bar::Action::settings}},
      {true, true, std::nullopt, std::nullopt},
      {false, false, std::nullopt,
       Bar{Bar::Symbol::display, Bar::screenAccessMessage, Bar::Action::openScreenSettings}},
      {false, false, failure,
       Bar{Bar::Symbol::display, Bar::screenAccessMessage, Bar::Action::openScreenSettings}},
      {false, true, failure, Bar{Bar::Symbol::display, failure, Bar::Action::none}},
      {false, true, std::nullopt,
       Bar{Bar::Symbol::display, "Getting your activity ready\u2026", Bar::Action::none}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.ready) + std::to_string(row.permission) + row.error.value_or("-"));
    EXPECT_EQ(Bar::choose(row.ready, row.permission, row.error), row.bar);
  }
}

}  // namespace
}  // namespace tallyvane
