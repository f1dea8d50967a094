#include "timers/TimerEntry.h"

#include <gtest/gtest.h>

#include "activity/TallyvaneAPIError.h"
#include "foundation/Iso8601.h"
#include "timers/TimerEntryPage.h"

namespace tallyvane {
namespace {

const char* const entryText =
    R"({"id": "e1", "clientId": "c", "projectId": "p", "projectName": "Site", "clientName": "Acme",
        "color": "#112233", "status": "completed", "billable": false, "startedAt": "2025-03-04T09:30:00.5Z",
        "endedAt": "2025-03-04T10:00:00Z"})";

TEST(TimerEntryTest, DecodesPagesByTheServiceDateRule) {
  const TimerEntryPage page =
      TimerEntryPage::decode(std::string(R"({"entries": [)") + entryText + R"(], "nextCursor": "abc"})");
  ASSERT_EQ(page.entries.size(), 1u);
  EXPECT_EQ(page.entries[0].startedAt, *Iso8601::parse("2025-03-04T09:30:00.500Z"));
  EXPECT_EQ(page.entries[0].endedAt, Iso8601::parse("2025-03-04T10:00:00Z"));
  EXPECT_EQ(page.entries[0].note, std::nullopt);
  EXPECT_EQ(page.nextCursor, "abc");
  EXPECT_EQ(TimerEntryPage::decode(R"({"entries": [], "nextCursor": null})"), TimerEntryPage{});

  const struct {
    std::string key;
    Json value;
    bool decodes;
  } cases[] = {
      {"note", nullptr, true},
      {"endedAt", nullptr, true},
      {"status", "paused", true},
      {"color", nullptr, false},
      {"clientName", nullptr, false},
      {"billable", "false", false},
      {"id", 7, false},
      {"startedAt", "2025-03-04", false},
      {"endedAt", 1000.0, false},
      {"startedAt", "04/03/2025 09:30", false},
  };
  for (const auto& c : cases) {
    Json entry = Json::parse(entryText);
    entry[c.key] = c.value;
    const std::string body = Json{{"entries", Json::array({entry})}}.dump();
    if (c.decodes) {
      EXPECT_NO_THROW(TimerEntryPage::decode(body)) << c.key;
    } else {
      EXPECT_THROW(TimerEntryPage::decode(body), TallyvaneAPIError) << c.key;
    }
  }
  for (const char* body : {"[]", "{}", "", R"({"entries": {}})", R"({"entries": [], "nextCursor": 3})"}) {
    EXPECT_THROW(TimerEntryPage::decode(body), TallyvaneAPIError) << body;
  }
}

TEST(TimerEntryTest, RunningEndsAndEditing) {
  TimerEntry entry = TimerEntry::fromJson(Json::parse(entryText));
  EXPECT_TRUE(entry.isEditable());
  EXPECT_FALSE(entry.isRunning());
  EXPECT_EQ(entry.interval(), (TimerEntryInterval{entry.startedAt, *entry.endedAt}));

  const TimerEntryInterval moved{Date(100), Date(200)};
  TimerEntry replaced = entry.replacingInterval(moved);
  EXPECT_EQ(replaced.startedAt, Date(100));
  EXPECT_EQ(replaced.endedAt, Date(200));
  replaced.startedAt = entry.startedAt;
  replaced.endedAt = entry.endedAt;
  EXPECT_EQ(replaced, entry);

  entry.endedAt.reset();
  EXPECT_FALSE(entry.isEditable());
  EXPECT_EQ(entry.interval(), std::nullopt);
  entry.status = "active";
  EXPECT_TRUE(entry.isRunning());
  EXPECT_FALSE(entry.isEditable());
  EXPECT_EQ(entry.end(entry.startedAt + 60), entry.startedAt + 60);
  EXPECT_EQ(entry.end(entry.startedAt - 60), entry.startedAt);
  entry.status = "voided";
  entry.endedAt = Date(5);
  EXPECT_FALSE(entry.isEditable());
}

}  // namespace
}  // namespace tallyvane
