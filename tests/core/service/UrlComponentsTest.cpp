#include "service/UrlComponents.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(UrlComponentsTest, KeepsThePartsAsWritten) {
  const auto callback = UrlComponents::split("App.Tallyvane.Mac://auth/callback?code=a%2Db&state=s#");
  ASSERT_TRUE(callback);
  EXPECT_EQ(callback->scheme, "App.Tallyvane.Mac");
  EXPECT_EQ(callback->host, "auth");
  EXPECT_EQ(callback->path, "/callback");
  EXPECT_EQ(callback->query, "code=a%2Db&state=s");
  EXPECT_EQ(callback->fragment, "");
  EXPECT_FALSE(callback->user);

  const auto full = UrlComponents::split("https://u:p@[::1]:0080/");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->user, "u");
  EXPECT_EQ(full->password, "p");
  EXPECT_EQ(full->host, "[::1]");
  EXPECT_EQ(full->portNumber(), 80);
  EXPECT_FALSE(full->query);

  const auto bare = UrlComponents::split("http://127.1");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->host, "127.1");
  EXPECT_EQ(bare->path, "");
}

TEST(UrlComponentsTest, RefusesWhatIsNoUri) {
  for (const char* text : {"http://local host", "http://localhost:", "http://localhost:8o", "http://[::1",
                           "http://[zz]", "http://a@b@c", "http://localhost/%zz", "http://localhost/\xC3\xA9",
                           "http://localhost\\", "http://<x>", "1:2"}) {
    EXPECT_FALSE(UrlComponents::split(text)) << text;
  }
}

}  // namespace
}  // namespace tallyvane
