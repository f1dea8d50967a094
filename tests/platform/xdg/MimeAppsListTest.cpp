#include "platform/xdg/MimeAppsList.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(MimeAppsListTest, SetsTheDefaultAndKeepsEverythingElse) {
  struct Case {
    std::string before;
    std::string after;
  };
  const std::string mine = "x-scheme-handler/app.tallyvane.mac=app.tallyvane.activity.desktop;\n";
  const Case cases[] = {
      {"", "[Default Applications]\n" + mine},
      {"[Added Associations]\ntext/plain=editor.desktop;\n",
       "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n" + mine},
      {"# mine\n[Default Applications]\ntext/html=browser.desktop\n",
       "# mine\n[Default Applications]\ntext/html=browser.desktop\n" + mine},
      {"[Default Applications]\nx-scheme-handler/app.tallyvane.mac=old.desktop;\ntext/html=b.desktop\n"
       "[Removed Associations]\nx-scheme-handler/app.tallyvane.mac=old.desktop;\n",
       "[Default Applications]\n" + mine +
           "text/html=b.desktop\n[Removed Associations]\nx-scheme-handler/app.tallyvane.mac=old.desktop;\n"},
      {"[Default Applications]\ntext/html=b.desktop\n[Added Associations]\na/b=c.desktop;",
       "[Default Applications]\ntext/html=b.desktop\n" + mine + "[Added Associations]\na/b=c.desktop;\n"},
      {"[Default Applications]\nx-scheme-handler/app.tallyvane.mac.dev=dev.desktop\n",
       "[Default Applications]\nx-scheme-handler/app.tallyvane.mac.dev=dev.desktop\n" + mine},
  };
  for (const auto& c : cases) {
    const auto after = MimeAppsList::withDefault(c.before, "x-scheme-handler/app.tallyvane.mac",
                                                 "app.tallyvane.activity.desktop");
    EXPECT_EQ(after, c.after) << c.before;
    EXPECT_EQ(MimeAppsList::withDefault(after, "x-scheme-handler/app.tallyvane.mac",
                                        "app.tallyvane.activity.desktop"),
              after);  // a second start changes nothing
  }
}

}  // namespace
}  // namespace tallyvane
