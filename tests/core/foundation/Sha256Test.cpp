#include "foundation/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace tallyvane {
namespace {

TEST(Sha256Test, MatchesKnownDigests) {
  EXPECT_EQ(Sha256::hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256::hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256::digest("abc")[0], 0xba);
}

TEST(Sha256Test, RecognisesTheHexForm) {
  EXPECT_TRUE(Sha256::isHex(Sha256::hex("abc")));
  for (const std::string& text : {std::string(63, 'a'), std::string(65, 'a'), std::string(64, 'A'),
                                  std::string(63, 'a') + "g", std::string()}) {
    EXPECT_FALSE(Sha256::isHex(text)) << text;
  }
}

TEST(Sha256Test, FingerprintHashesSortedCompactJson) {
  Json first;
  first["zeta"] = 1;
  first["alpha"] = Json{{"b", true}, {"a", "x"}};
  Json second;
  second["alpha"] = Json{{"a", "x"}, {"b", true}};
  second["zeta"] = 1;
  EXPECT_EQ(Sha256::fingerprint(first), Sha256::fingerprint(second));
  EXPECT_EQ(Sha256::fingerprint(first), Sha256::hex(R"({"alpha":{"a":"x","b":true},"zeta":1})"));
  second["zeta"] = 2;
  EXPECT_NE(Sha256::fingerprint(first), Sha256::fingerprint(second));
}

}  // namespace
}  // namespace tallyvane
