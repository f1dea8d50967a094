#include "activity/ActivityCategory.h"

#include <gtest/gtest.h>

#include "activity/TrackingDisposition.h"

namespace tallyvane {
namespace {

TEST(ActivityCategory, KeepsItsOrderRawValuesAndTitles) {
  ASSERT_EQ(ActivityCategories::allCases.size(), 15u);
  EXPECT_EQ(ActivityCategories::rawValue(ActivityCategories::allCases.front()), "development");
  EXPECT_EQ(ActivityCategories::rawValue(ActivityCategories::allCases.back()), "unknown");
  for (std::size_t i = 0; i < ActivityCategories::allCases.size(); ++i) {
    const ActivityCategory category = ActivityCategories::allCases[i];
    EXPECT_EQ(ActivityCategories::index(category), i);
    EXPECT_EQ(ActivityCategories::fromRawValue(ActivityCategories::rawValue(category)), category);
  }
  EXPECT_EQ(ActivityCategories::title(ActivityCategory::development), "Development");
  EXPECT_EQ(ActivityCategories::title(ActivityCategory::communication), "Communication");
  EXPECT_EQ(ActivityCategories::criteria(ActivityCategory::unknown),
            "Insufficient, conflicting or ambiguous evidence; no category clearly fits.");
  EXPECT_EQ(ActivityCategories::criteria(ActivityCategory::development),
            "Writing, debugging or testing software and operating technical infrastructure. Use review for "
            "primarily reviewing someone else's deliverable.");
}

TEST(ActivityCategory, ParsesOnlyExactRawValues) {
  for (const char* text : {"Meetings", " meetings", "meetings ", "", "privateActivity"}) {
    EXPECT_EQ(ActivityCategories::fromRawValue(text), std::nullopt) << text;
  }
  EXPECT_EQ(ActivityCategories::fromRawValue("review"), ActivityCategory::review);
  EXPECT_EQ(TrackingDispositions::fromRawValue("review"), TrackingDisposition::review);
  EXPECT_EQ(TrackingDispositions::fromRawValue("privateActivity"), TrackingDisposition::privateActivity);
  EXPECT_EQ(TrackingDispositions::rawValue(TrackingDisposition::unavailable), "unavailable");
  EXPECT_EQ(TrackingDispositions::fromRawValue("private"), std::nullopt);
  EXPECT_EQ(TrackingDispositions::fromRawValue("development"), std::nullopt);
}

}  // namespace
}  // namespace tallyvane
