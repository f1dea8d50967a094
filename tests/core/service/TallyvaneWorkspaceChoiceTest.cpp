#include "service/TallyvaneWorkspaceChoice.h"

#include <gtest/gtest.h>

#include <memory>

#include "ServiceTesting.h"
#include "service/TallyvaneClient.h"
#include "support/FakeTransport.h"

namespace tallyvane {
namespace {

using Choices = std::vector<TallyvaneWorkspaceChoice>;

class TallyvaneWorkspaceListTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  TallyvaneClient client{"http://localhost:3000", transport};
  TallyvaneSession session{"sid=abc", "user-1"};

  Choices read(const std::string& body) {
    transport->enqueue(FakeTransport::response(200, body));
    return client.workspaces(session);
  }
};

TEST_F(TallyvaneWorkspaceListTest, ReadsTheListInOrder) {
  EXPECT_EQ(read(R"({"workspaces":[]})"), Choices{});
  const std::string longest(255, 'w');
  EXPECT_EQ(read(R"({"workspaces":[{"id":"b","name":"Beta","role":"client","x":1},{"id":")" + longest +
                 R"(","name":" ","role":""}]})"),
            (Choices{{"b", "Beta", "client"}, {longest, " ", ""}}));
  EXPECT_EQ(transport->requests().back().url, "http://localhost:3000/api/internal/workspaces");
  EXPECT_EQ(transport->requests().back().value("Cookie"), "sid=abc");
}

TEST_F(TallyvaneWorkspaceListTest, RefusesTheWholeListForOneBadEntry) {
  const std::string tooLong(256, 'w');
  for (const std::string& body : {
           std::string(
               R"({"workspaces":[{"id":"a","name":"A","role":"admin"},{"id":"a","name":"B","role":"x"}]})"),
           std::string(R"({"workspaces":[{"id":"a.b","name":"A","role":"admin"}]})"),
           std::string(R"({"workspaces":[{"id":"a b","name":"A","role":"admin"}]})"),
           std::string(R"({"workspaces":[{"id":"caf\u00e9","name":"A","role":"admin"}]})"),
           R"({"workspaces":[{"id":")" + tooLong + R"(","name":"A","role":"admin"}]})",
           std::string(R"({"workspaces":[{"id":"a","name":"","role":"admin"}]})"),
           std::string(R"({"workspaces":[{"id":"a","name":"A"}]})"),
           std::string(R"({"workspaces":{}})"),
           std::string(R"({})"),
       }) {
    EXPECT_EQ(testing::apiErrorKindOf([&] { read(body); }), TallyvaneAPIError::Kind::invalidResponse) << body;
  }
}

TEST(TallyvaneWorkspaceChoiceTest, TracksTimeUnlessClient) {
  EXPECT_FALSE((TallyvaneWorkspaceChoice{"a", "A", "client"}.tracksTime()));
  for (const char* role : {"Client", "owner", "member", "", "guest"}) {
    EXPECT_TRUE((TallyvaneWorkspaceChoice{"a", "A", role}.tracksTime())) << role;
  }
}

TEST(TallyvaneWorkspaceChoiceTest, ChoosesTheStartingWorkspace) {
  const TallyvaneWorkspaceChoice a{"a", "Alpha", "admin"};
  const TallyvaneWorkspaceChoice b{"b", "Beta", "member"};
  const TallyvaneWorkspaceChoice clientOnly{"c", "Aardvark", "client"};
  const TallyvaneWorkspaceChoice ten{"w10", "Workspace 10", "member"};
  const TallyvaneWorkspaceChoice nine{"w9", "workspace 9", "member"};
  const TallyvaneWorkspaceChoice nineAgain{"w9b", "workspace 9", "member"};
  const TallyvaneWorkspaceChoice upper{"u", "Alpha", "member"};
  const TallyvaneWorkspaceChoice lower{"l", "alpha", "member"};
  const std::optional<std::string> none;
  const struct {
    const char* name;
    Choices among;
    std::vector<std::optional<std::string>> preferring;
    std::optional<TallyvaneWorkspaceChoice> expected;
  } cases[] = {
      {"a client workspace is never chosen", {TallyvaneWorkspaceChoice{"a", "A", "client"}, b}, {"a"}, b},
      {"earlier preference wins", {a, b}, {none, "b", "a"}, b},
      {"preference must match exactly", {a, b}, {"A", "B"}, a},
      {"smallest name, digits by value", {ten, nine, clientOnly}, {"x"}, nine},
      {"equal names keep the first", {nineAgain, ten, nine}, {}, nineAgain},
      {"names differing in case tie, upper first", {upper, lower}, {}, upper},
      {"names differing in case tie, lower first", {lower, upper}, {}, lower},
      {"nothing eligible", {clientOnly}, {"c"}, std::nullopt},
      {"empty", {}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TallyvaneWorkspaceChoice::starting(c.among, c.preferring), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tallyvane
