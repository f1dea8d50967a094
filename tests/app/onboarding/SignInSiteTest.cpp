#include "app/onboarding/SignInSite.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(SignInSiteTest, NamesTheHostAsWrittenWithOneLeadingWwwDropped) {
  const struct {
    const char* baseURL;
    const char* site;
  } cases[] = {
      {"https://tallyvane.app", "tallyvane.app"},
      {"https://www.tallyvane.app", "tallyvane.app"},
      {"https://WWW.tallyvane.app", "WWW.tallyvane.app"},
      {"https://www.www.example.com", "www.example.com"},
      {"https://wwwexample.com", "wwwexample.com"},
      {"http://127.0.0.1:8787", "127.0.0.1"},
      {"http://localhost:3000/api", "localhost"},
      {"http://[::1]:8080", "[::1]"},
      {"https://user@www.example.com:443/path?q=1", "example.com"},
      {"https://b%C3%BCcher.example", "b%C3%BCcher.example"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(signInSite(c.baseURL), c.site) << c.baseURL;
  }
}

TEST(SignInSiteTest, FallsBackToTheProductsWebHostWithoutAHost) {
  for (const char* baseURL : {"", "not a url", "/relative/path", "file:///tmp/x"}) {
    EXPECT_EQ(signInSite(baseURL), "tallyvane.app") << baseURL;
  }
}

}  // namespace
}  // namespace tallyvane
