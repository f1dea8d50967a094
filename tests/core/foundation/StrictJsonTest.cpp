#include "foundation/StrictJson.h"

#include <gtest/gtest.h>

#include <functional>

namespace tallyvane {
namespace {

using namespace StrictJson;

TEST(StrictJsonTest, ParseRefusesBrokenDocuments) {
  for (const char* text : {"", "{", "{} x", "{}{}", "[1,]", "{'a':1}", "{\"a\":\"\xC3\x28\"}",
                           "{\"a\":\"\xED\xA0\x80\"}", "nul"}) {
    EXPECT_THROW(parse(text), JsonFormatError) << text;
  }
  EXPECT_EQ(parse(" {\"a\": [1, 2.5]} \n"), (Json{{"a", {1, 2.5}}}));
}

TEST(StrictJsonTest, ReadersCheckExactTypes) {
  const Json document = parse(R"({
    "int": 42, "negative": -7, "float": 2.0, "fraction": 1.5, "huge": 18446744073709551615,
    "maxInt": 9223372036854775807, "text": "hi", "flag": true, "null": null,
    "uuid": "0f8fad5b-d9cb-469f-a165-70867728950e", "badUuid": "nope", "date": 12.25
  })");
  const struct {
    const char* key;
    std::function<void(const Json&, std::string_view)> read;
    bool succeeds;
  } cases[] = {
      {"int", requiredInt64, true},       {"negative", requiredInt64, true},  {"maxInt", requiredInt64, true},
      {"float", requiredInt64, false},    {"fraction", requiredInt64, false}, {"huge", requiredInt64, false},
      {"text", requiredInt64, false},     {"flag", requiredInt64, false},     {"int", requiredDouble, true},
      {"fraction", requiredDouble, true}, {"text", requiredDouble, false},    {"text", requiredString, true},
      {"int", requiredString, false},     {"flag", requiredBool, true},       {"int", requiredBool, false},
      {"null", requiredString, false},    {"missing", requiredString, false}, {"uuid", requiredUuid, true},
      {"badUuid", requiredUuid, false},   {"date", requiredDate, true},       {"text", requiredDate, false},
  };
  for (const auto& c : cases) {
    if (c.succeeds) {
      EXPECT_NO_THROW(c.read(document, c.key)) << c.key;
    } else {
      EXPECT_THROW(c.read(document, c.key), JsonFormatError) << c.key;
    }
  }
  EXPECT_EQ(requiredInt64(document, "maxInt"), 9223372036854775807);
  EXPECT_EQ(requiredDate(document, "date"), Date(12.25));
  EXPECT_EQ(requiredUuid(document, "uuid").string(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
}

TEST(StrictJsonTest, MissingOrNullOptionalsReadAbsentButWrongTypesFail) {
  const Json document = parse(R"({"null": null, "text": "x", "list": [1, 2], "mixed": [1, "2"]})");
  EXPECT_EQ(optionalString(document, "null"), std::nullopt);
  EXPECT_EQ(optionalString(document, "missing"), std::nullopt);
  EXPECT_EQ(optionalString(document, "text"), "x");
  EXPECT_THROW(optionalInt64(document, "text"), JsonFormatError);
  EXPECT_EQ(asArray(required(document, "list"), asInt64), (std::vector<std::int64_t>{1, 2}));
  EXPECT_THROW(asArray(required(document, "mixed"), asInt64), JsonFormatError);
  EXPECT_THROW(asArray(required(document, "text"), asInt64), JsonFormatError);
  EXPECT_THROW(required(Json::array(), "text"), JsonFormatError);
}

TEST(StrictJsonTest, WritesSortedCompactTextAndLeavesAbsentOptionalsOut) {
  Json object = Json::object();
  object["b"] = 1;
  object["a"] = Json{{"z", nullptr}, {"y", 0.5}};
  putOptional(object, "absent", std::optional<int>());
  putOptional(object, "present", std::optional<std::string>("\xC3\x28"));
  EXPECT_EQ(dumpCompact(object), "{\"a\":{\"y\":0.5,\"z\":null},\"b\":1,\"present\":\"\xEF\xBF\xBD(\"}");
}

}  // namespace
}  // namespace tallyvane
