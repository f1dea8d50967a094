#include "activity/TrackingPolicy.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

ChoiceAnswer answer(std::string choice, double confidence = 0.9) {
  return ChoiceAnswer(choice, {{choice, confidence}, {"rest", 1 - confidence}}, confidence);
}

Classification classification(ChoiceAnswer context, ChoiceAnswer category, ChoiceAnswer project) {
  return Classification::make("m", category, context, project, std::nullopt, 100, Date(0));
}

TEST(TrackingPolicy, DecidesWorkOnlyForConfidentWorkOnAListedProject) {
  const std::vector<WorkProject> listed = {{.id = "P", .name = "Project", .context = ""}};
  const struct {
    const char* name;
    Classification classification;
    std::vector<WorkProject> projects;
    TrackingDisposition expected;
  } cases[] = {
      {"work on a listed project", classification(answer("work"), answer("development"), answer("P")), listed,
       TrackingDisposition::work},
      {"empty project list",
       classification(answer("work"), answer("development"), answer("P")),
       {},
       TrackingDisposition::review},
      {"project not listed", classification(answer("work"), answer("development"), answer("Q")), listed,
       TrackingDisposition::review},
      {"no project", classification(answer("work"), answer("development"), answer("none")), listed,
       TrackingDisposition::review},
      {"personal at the threshold",
       classification(answer("personal", 0.85), answer("unknown", 0.1), answer("P")), listed,
       TrackingDisposition::excluded},
      {"personal below the threshold",
       classification(answer("personal", 0.849), answer("development"), answer("P")), listed,
       TrackingDisposition::review},
      {"neither work nor personal", classification(answer("mixed"), answer("development"), answer("P")),
       listed, TrackingDisposition::review},
      {"personal category", classification(answer("work"), answer("personal"), answer("P")), listed,
       TrackingDisposition::review},
      {"unknown category", classification(answer("work"), answer("unknown"), answer("P")), listed,
       TrackingDisposition::review},
      {"unsure category", classification(answer("work"), answer("development", 0.8), answer("P")), listed,
       TrackingDisposition::review},
      {"unsure project", classification(answer("work"), answer("development"), answer("P", 0.8)), listed,
       TrackingDisposition::review},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrackingPolicy::disposition(c.classification, c.projects), c.expected) << c.name;
  }
}

TEST(TrackingPolicy, IgnoresSnapshotAndSensitiveAnswer) {
  Classification unlisted = classification(answer("work"), answer("design"), answer("Q"));
  unlisted.projectSnapshot = WorkProject{.id = "Q", .name = "Gone", .context = ""};
  unlisted.sensitive = answer("explicit");
  EXPECT_EQ(TrackingPolicy::disposition(unlisted, {}), TrackingDisposition::review);
  unlisted.project = answer("P");
  EXPECT_EQ(TrackingPolicy::disposition(unlisted, {{.id = "P", .name = "", .context = ""}}),
            TrackingDisposition::work);
}

}  // namespace
}  // namespace tallyvane
