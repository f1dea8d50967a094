#include "foundation/Base64.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(Base64Test, EncodesTheRfc4648Vectors) {
  const struct {
    std::string_view bytes, standard, urlUnpadded;
  } cases[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
      {std::string_view("\xfb\xff\xbf", 3), "+/+/", "-_-_"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64::encode(c.bytes), c.standard);
    EXPECT_EQ(Base64::encodeURLUnpadded(c.bytes), c.urlUnpadded);
  }
}

}  // namespace
}  // namespace tallyvane
