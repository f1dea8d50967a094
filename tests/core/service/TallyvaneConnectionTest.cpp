#include "service/TallyvaneConnection.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(TallyvaneConnectionTest, DecodesTheShapeOnly) {
  const Json json = Json::parse(
      R"({"workspace":{"id":"w1","name":"","x":1},"projects":[{"id":"none","name":"","context":"c"}],"y":2})");
  EXPECT_EQ(TallyvaneConnection::fromJson(json),
            (TallyvaneConnection{{"w1", ""}, {WorkProject{"none", "", "c"}}}));
  for (const char* broken : {R"({"workspace":{"id":"w1","name":"W"}})", R"({"projects":[]})",
                             R"({"workspace":{"id":"w1"},"projects":[]})",
                             R"({"workspace":{"id":"w1","name":"W"},"projects":[{"id":"p","name":"P"}]})"}) {
    EXPECT_THROW(TallyvaneConnection::fromJson(Json::parse(broken)), JsonFormatError) << broken;
  }
}

}  // namespace
}  // namespace tallyvane
