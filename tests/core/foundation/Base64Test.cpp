#include "foundation/Base64.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(Base64Test, DecodesOnlyStrictStandardText) {
  for (const char* bytes : {"", "f", "fo", "foo", "foob", "fooba", "foobar", "\xff\xfe\x7f"}) {
    EXPECT_EQ(Base64::decode(Base64::encode(bytes)), std::string(bytes)) << bytes;
  }
  for (const char* text :
       {"Zg", "Zg=", "Zm9v\n", " Zm9v", "Zm-v", "Zm_v", "Zg===", "====", "Z===", "Zg==Zg==", "Zm9v YmFy"}) {
    EXPECT_FALSE(Base64::decode(text)) << text;
  }
}

}  // namespace
}  // namespace tallyvane
