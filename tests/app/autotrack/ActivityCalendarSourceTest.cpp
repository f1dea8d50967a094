#include "app/calendar/ActivityCalendarSource.h"

#include <QSignalSpy>

#include "EpisodeWorkFixture.h"
#include "activity/TallyvaneAPIError.h"

namespace tallyvane::testing {
namespace {

// The calendar's source over a real Auto Track controller: what it reads and where its operations
// go.
class ActivityCalendarSourceTest : public EpisodeWorkTest {};

TEST_F(ActivityCalendarSourceTest, FollowsTheControllerAndNamesTheWorkspaceOfEachChange) {
  routeService();
  make();
  ActivityCalendarSource source(*controller);
  QSignalSpy workspaces(&source, &CalendarSource::workspaceChanged);
  EXPECT_FALSE(source.workspace());
  connect(ada, "ws-a");
  ASSERT_TRUE(controller->connected());
  EXPECT_EQ(source.workspace(), "ws-a");
  EXPECT_GE(workspaces.count(), 1);
  EXPECT_EQ(source.revision(), controller->dataRevision());
  EXPECT_EQ(source.status(), controller->recording() ? "Active" : controller->status());

  // A change made for another workspace than the controller's is refused before any request.
  TimerEntry entry;
  entry.id = "0F0E0D0C-0B0A-4908-8706-050403020100";
  entry.status = "completed";
  entry.startedAt = Date(789'000'000);
  entry.endedAt = Date(789'003'600);
  bool refused = false;
  run([&]() -> rt::Task<> {
    try {
      co_await source.deleteTimer(entry, std::string("ws-b"));
    } catch (const TallyvaneAPIError& error) {
      refused = error.kind() == TallyvaneAPIError::Kind::missingToken;
    }
  });
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace tallyvane::testing
