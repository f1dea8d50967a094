#include "evidence/EvaluationCases.h"

#include <set>

#include <gtest/gtest.h>

#include "activity/ActivityCategory.h"
#include "evidence/SensitiveActivity.h"

namespace tallyvane {
namespace {

TEST(EvaluationCasesTest, TableIsConsistent) {
  const auto& cases = EvaluationCases::all();
  const auto& projects = EvaluationCases::projects();
  ASSERT_EQ(cases.size(), 26u);
  ASSERT_EQ(projects.size(), 2u);
  EXPECT_EQ(cases.front().id, "client-code");
  EXPECT_EQ(cases.back().id, "ocr-noise");
  EXPECT_EQ(cases[0].project, projects[0].id);
  EXPECT_EQ(cases[4].project, projects[1].id);
  std::set<std::string> ids;
  for (const EvaluationCase& c : cases) {
    ids.insert(c.id);
    EXPECT_TRUE(c.project == "none" || c.project == projects[0].id || c.project == projects[1].id) << c.id;
    EXPECT_TRUE(c.context == "work" || c.context == "personal" || c.context == "uncertain") << c.id;
    EXPECT_TRUE(c.categories.size() == 1 || c.categories.size() == 2) << c.id;
    for (const std::string& category : c.categories) {
      EXPECT_TRUE(ActivityCategories::fromRawValue(category)) << c.id;
    }
    EXPECT_GE(c.text.size(), 1u);
    EXPECT_LE(c.text.size(), 146u);
  }
  EXPECT_EQ(ids.size(), 26u);
}

TEST(EvaluationCasesTest, JsonRoundTripAndRequiredKeys) {
  const EvaluationCase& sample = EvaluationCases::all()[2];
  EXPECT_EQ(EvaluationCase::fromJson(StrictJson::parse(sample.toJson().dump())), sample);
  for (const char* key : {"id", "application", "text", "categories", "context", "project"}) {
    Json json = sample.toJson();
    json.erase(key);
    EXPECT_THROW(EvaluationCase::fromJson(json), JsonFormatError) << key;
  }
}

TEST(EvaluationCasesTest, CasesBecomeObservationsAwaitingClassification) {
  for (const EvaluationCase& c : EvaluationCases::all()) {
    const Observation observation = c.observation();
    EXPECT_EQ(observation.start, Date::fromUnix(0));
    EXPECT_EQ(observation.duration(), 15);
    EXPECT_EQ(observation.application, c.application);
    EXPECT_EQ(observation.bundleIdentifier, "evaluation");
    EXPECT_EQ(observation.windowTitle, "");
    EXPECT_EQ(observation.text, c.text);
    EXPECT_EQ(observation.disposition, TrackingDisposition::review);
    EXPECT_EQ(observation.attempts, 0);
    EXPECT_FALSE(observation.classification || observation.corrections || observation.screenshot);
    EXPECT_FALSE(SensitiveActivity::reason(observation));
    EXPECT_TRUE(observation.awaitsClassification()) << c.id;
  }
  const EvaluationCase& sample = EvaluationCases::all()[0];
  EXPECT_NE(sample.observation().id, sample.observation().id);
}

}  // namespace
}  // namespace tallyvane
