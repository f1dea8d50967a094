#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tallyvane::testing {

// An entry point of a type that belongs to the main thread: the name its thread check reports
// ("Type::member") and a call of it.
struct EntryPoint {
  std::string name;
  std::function<void()> call;
};

// Call from SetUp: skips where the checks are compiled out (NDEBUG), and runs each death test in a
// fresh child program, since the fixtures keep threads of their own.
inline void prepareThreadRuleDeathTests() {
#ifdef NDEBUG
  GTEST_SKIP() << "thread checks are compiled out with NDEBUG";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
}

// Each entry point runs on the calling (main) thread, and stops the program, naming itself, when
// called from another thread.
inline void expectMainThreadOnly(const std::vector<EntryPoint>& entryPoints) {
  for (const EntryPoint& entry : entryPoints) {
    SCOPED_TRACE(entry.name);
    entry.call();
    EXPECT_DEATH(
        {
          std::thread other(entry.call);
          other.join();
        },
        "called on the wrong thread in .*" + entry.name);
  }
}

}  // namespace tallyvane::testing
