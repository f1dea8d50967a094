#include "activity/TrackingPolicy.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

ChoiceAnswer trackingAnswer(std::string choice, double confidence = 0.9) {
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
      {"work on a listed project",
       classification(trackingAnswer("work"), trackingAnswer("development"), trackingAnswer("P")), listed,
       TrackingDisposition::work},
      {"empty project list",
       classification(trackingAnswer("work"), trackingAnswer("development"), trackingAnswer("P")),
       {},
       TrackingDisposition::review},
      {"project not listed",
       classification(trackingAnswer("work"), trackingAnswer("development"), trackingAnswer("Q")), listed,
       TrackingDisposition::review},
      {"no project",
       classification(trackingAnswer("work"), trackingAnswer("development"), trackingAnswer("none")), listed,
       TrackingDisposition::review},
      {"personal at the threshold",
       classification(trackingAnswer("personal", 0.85), trackingAnswer("unknown", 0.1), trackingAnswer("P")),
       listed, TrackingDisposition::excluded},
      {"personal below the threshold",
       classification(trackingAnswer("personal", 0.849), trackingAnswer("development"), trackingAnswer("P")),
       listed, TrackingDisposition::review},
      {"neither work nor personal",
       classification(trackingAnswer("mixed"), trackingAnswer("development"), trackingAnswer("P")), listed,
       TrackingDisposition::review},
      {"personal category",
       classification(trackingAnswer("work"), trackingAnswer("personal"), trackingAnswer("P")), listed,
       TrackingDisposition::review},
      {"unknown category",
       classification(trackingAnswer("work"), trackingAnswer("unknown"), trackingAnswer("P")), listed,
       TrackingDisposition::review},
      {"unsure category",
       classification(trackingAnswer("work"), trackingAnswer("development", 0.8), trackingAnswer("P")),
       listed, TrackingDisposition::review},
      {"unsure project",
       classification(trackingAnswer("work"), trackingAnswer("development"), trackingAnswer("P", 0.8)),
       listed, TrackingDisposition::review},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrackingPolicy::disposition(c.classification, c.projects), c.expected) << c.name;
  }
}

TEST(TrackingPolicy, IgnoresSnapshotAndSensitiveAnswer) {
  Classification unlisted =
      classification(trackingAnswer("work"), trackingAnswer("design"), trackingAnswer("Q"));
  unlisted.projectSnapshot = WorkProject{.id = "Q", .name = "Gone", .context = ""};
  unlisted.sensitive = trackingAnswer("explicit");
  EXPECT_EQ(TrackingPolicy::disposition(unlisted, {}), TrackingDisposition::review);
  unlisted.project = trackingAnswer("P");
  EXPECT_EQ(TrackingPolicy::disposition(unlisted, {{.id = "P", .name = "", .context = ""}}),
            TrackingDisposition::work);
}

}  // namespace
}  // namespace tallyvane
