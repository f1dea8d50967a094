#include "platform/ocr/SerialOpenMp.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tallyvane {
namespace {

// What an outlined region of GCC's does: take sections until none is left, then leave.
struct SectionRun {
  std::vector<unsigned> taken;
  unsigned nestedCount = 0;
  std::vector<unsigned> nested;
};

void takeNested(void* data) {
  auto* run = static_cast<SectionRun*>(data);
  for (unsigned section = GOMP_sections_next(); section != 0; section = GOMP_sections_next()) {
    run->nested.push_back(section);
  }
  GOMP_sections_end_nowait();
}

void takeSections(void* data) {
  auto* run = static_cast<SectionRun*>(data);
  for (unsigned section = GOMP_sections_next(); section != 0; section = GOMP_sections_next()) {
    run->taken.push_back(section);
    if (section == 2 && run->nestedCount > 0) {
      GOMP_parallel_sections(&takeNested, run, 4, run->nestedCount, 0);
    }
  }
  GOMP_sections_end_nowait();
}

TEST(SerialOpenMpTest, TesseractBindsToTheSerialEntryPoints) {
  EXPECT_TRUE(SerialOpenMp::inPlace());
}

TEST(SerialOpenMpTest, RegionsRunOnceOnTheCallingThreadWithEverySectionInOrder) {
  struct Region {
    std::thread::id ranOn;
    int runs = 0;
  } region;
  GOMP_parallel(
      [](void* data) {
        auto* ran = static_cast<Region*>(data);
        ran->ranOn = std::this_thread::get_id();
        ++ran->runs;
      },
      &region, 4, 0);
  EXPECT_EQ(region.runs, 1);
  EXPECT_EQ(region.ranOn, std::this_thread::get_id());

  SectionRun plain;
  GOMP_parallel_sections(&takeSections, &plain, 4, 3, 0);
  EXPECT_EQ(plain.taken, (std::vector<unsigned>{1, 2, 3}));

  // A region opened inside a section has sections of its own, and the outer one goes on after it.
  SectionRun nesting;
  nesting.nestedCount = 2;
  GOMP_parallel_sections(&takeSections, &nesting, 4, 4, 0);
  EXPECT_EQ(nesting.taken, (std::vector<unsigned>{1, 2, 3, 4}));
  EXPECT_EQ(nesting.nested, (std::vector<unsigned>{1, 2}));

  SectionRun none;
  GOMP_parallel_sections(&takeSections, &none, 4, 0, 0);
  EXPECT_TRUE(none.taken.empty());
}

}  // namespace
}  // namespace tallyvane
