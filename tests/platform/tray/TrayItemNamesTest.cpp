#include <gtest/gtest.h>

#include <QStringList>

#include "platform/dbus/TrayItemNames.h"

namespace tallyvane {
namespace {

// Drives the names as the item does, one event a character: '+' a label comes (told to the item
// at once unless a name is retiring), 'r' a panel reads the item, '-' the label goes, 'q' the
// quiet time is over (what changed is told to the item that stays, then the state is settled).
struct Timeline {
  TrayItemNames names{QStringLiteral("n-")};
  bool label = false;
  QStringList released;

  void run(const std::string& events) {
    names.start();
    for (const char event : events) {
      if (event == '+') {
        label = true;
        if (names.retiring().isEmpty()) {
          names.showLabel();
        }
      } else if (event == 'r' && label) {
        names.showLabel();
      } else if (event == '-') {
        label = false;
        names.renew(label);
      } else if (event == 'q') {
        const QString gone = names.release();
        if (!gone.isEmpty()) {
          released << gone;
        }
        if (label) {
          names.showLabel();
        }
        names.renew(label);
      }
    }
  }
};

TEST(TrayItemNamesTest, OneNameRetiresAtATimeAndChangesMeanwhileAreSettledWhenItIsReleased) {
  struct Case {
    const char* what;
    std::string events;
    QString current;
    QString retiring;
    QStringList released;
  };
  const Case cases[] = {
      {"a label drawn then gone: a new name, the old one retiring", "+-", "n-2", "n-1", {}},
      {"the quiet time over", "+-q", "n-2", "", {"n-1"}},
      {"no label at all: no new name", "r-q", "n-1", "", {}},
      {"two quick stops: the label's return in the quiet time was drawn on no item",
       "+-+-",
       "n-2",
       "n-1",
       {}},
      {"two quick stops, the quiet time over: one item", "+-+-q", "n-2", "", {"n-1"}},
      {"a burst: one new name", "+-+-+-+-+-+-+-+-+-+-q", "n-2", "", {"n-1"}},
      {"a burst, then the next quiet times", "+-+-+-+-q+-q", "n-3", "", {"n-1", "n-2"}},
      {"the label read on the new item, then gone: a new name once the quiet time is over",
       "+-+r-",
       "n-2",
       "n-1",
       {}},
      {"... and when it is", "+-+r-q", "n-3", "n-2", {"n-1"}},
      {"... and the next", "+-+r-qq", "n-3", "", {"n-1", "n-2"}},
      {"a label there when the quiet time is over is told to the item that stays",
       "+-+q",
       "n-2",
       "",
       {"n-1"}},
      {"... whose label then goes", "+-+q-", "n-3", "n-2", {"n-1"}},
  };
  for (const Case& c : cases) {
    Timeline timeline;
    timeline.run(c.events);
    EXPECT_EQ(timeline.names.current(), c.current) << c.what;
    EXPECT_EQ(timeline.names.retiring(), c.retiring) << c.what;
    EXPECT_EQ(timeline.released, c.released) << c.what;
  }
}

}  // namespace
}  // namespace tallyvane
