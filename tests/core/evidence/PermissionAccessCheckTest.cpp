#include "evidence/PermissionAccessCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Cancelled.h"

namespace tallyvane {
namespace {

std::string describe(const PermissionAccessCheck::Outcome& outcome) {
  if (!outcome) {
    return "ok";
  }
  try {
    std::rethrow_exception(outcome);
  } catch (const PermissionAccessCheck::TimedOut&) {
    return "timedOut";
  } catch (const Cancelled&) {
    return "cancelled";
  } catch (const std::runtime_error& error) {
    return error.what();
  }
}

// Drives a check the way the task runtime will: the steps name callers by letter.
class Driver {
 public:
  Driver()
      : check_(
            std::chrono::seconds(8),
            [this](PermissionAccessCheck::Completion completion) {
              ++starts;
              completions_.push_back(std::move(completion));
            },
            [this](std::function<void()> task) { posted_.push_back(std::move(task)); }) {}

  int starts = 0;
  // Every outcome each caller was resumed with, in order.
  std::map<std::string, std::vector<std::string>> resumed;

  void run(const std::string& script) {
    std::istringstream steps(script);
    std::string verb;
    std::string argument;
    while (steps >> verb >> argument) {
      if (verb == "enter" || verb == "enterCancelled") {
        const auto id =
            check_.enter([this, argument](auto outcome) { resumed[argument].push_back(describe(outcome)); },
                         verb == "enterCancelled");
        if (id) {
          ids_[argument] = *id;
        }
      } else if (verb == "timeout") {
        check_.timeOut(ids_.at(argument));
      } else if (verb == "cancel") {
        check_.cancel(ids_.at(argument));
      } else if (verb == "complete") {
        // The check's own completion, then its hop to the owning thread.
        auto completion = std::move(completions_.front());
        completions_.erase(completions_.begin());
        completion(argument == "ok" ? nullptr : std::make_exception_ptr(std::runtime_error(argument)));
        runPosted();
      } else {
        FAIL() << "unknown step " << verb;
      }
    }
  }

  PermissionAccessCheck& check() { return check_; }

 private:
  void runPosted() {
    auto tasks = std::move(posted_);
    posted_.clear();
    for (auto& task : tasks) {
      task();
    }
  }

  PermissionAccessCheck check_;
  std::vector<PermissionAccessCheck::Completion> completions_;
  std::vector<std::function<void()>> posted_;
  std::map<std::string, PermissionAccessCheck::WaiterId> ids_;
};

TEST(PermissionAccessCheckTest, EveryCallerIsResumedOnceByWhicheverPathComesFirst) {
  struct Row {
    const char* script;
    std::map<std::string, std::vector<std::string>> resumed;
    int starts;
    bool inFlightAfter;
  };
  const Row rows[] = {
      // Completion releases every waiter with its outcome; later time-outs find nobody.
      {"enter a enter b complete ok timeout a timeout b", {{"a", {"ok"}}, {"b", {"ok"}}}, 1, false},
      // A failed check gives every waiter the same error.
      {"enter a enter b complete denied", {{"a", {"denied"}}, {"b", {"denied"}}}, 1, false},
      // Time-outs release callers one by one while the check goes on; start is called once.
      {"enter a enter b timeout a timeout b", {{"a", {"timedOut"}}, {"b", {"timedOut"}}}, 1, true},
      // A completion after every waiter timed out resumes nobody, and the next caller starts anew.
      {"enter a timeout a complete ok enter b complete ok", {{"a", {"timedOut"}}, {"b", {"ok"}}}, 2, false},
      // A cancelled waiter is released alone; the others get the outcome.
      {"enter a enter b cancel a complete ok cancel a", {{"a", {"cancelled"}}, {"b", {"ok"}}}, 1, false},
      // A caller already cancelled is resumed at once, not registered, and starts nothing.
      {"enterCancelled a", {{"a", {"cancelled"}}}, 0, false},
      // A check that never completes: later callers join it and only time out.
      {"enter a timeout a enter b timeout b", {{"a", {"timedOut"}}, {"b", {"timedOut"}}}, 1, true},
      // Cancellation after the caller timed out changes nothing.
      {"enter a timeout a cancel a", {{"a", {"timedOut"}}}, 1, true},
  };
  for (const Row& row : rows) {
    Driver driver;
    driver.run(row.script);
    EXPECT_EQ(driver.resumed, row.resumed) << row.script;
    EXPECT_EQ(driver.starts, row.starts) << row.script;
    EXPECT_EQ(driver.check().inFlight(), row.inFlightAfter) << row.script;
    EXPECT_EQ(driver.check().waitingCount(), 0u) << row.script;
  }
}

TEST(PermissionAccessCheckTest, CompletionFromAnotherThreadAfterTheCheckIsGoneDoesNothing) {
  PermissionAccessCheck::Completion completion;
  std::vector<std::function<void()>> posted;
  bool resumed = false;
  {
    PermissionAccessCheck check(
        std::chrono::seconds(8),
        [&](PermissionAccessCheck::Completion given) { completion = std::move(given); },
        [&](std::function<void()> task) { posted.push_back(std::move(task)); });
    const auto id = check.enter([&](auto) { resumed = true; });
    ASSERT_TRUE(id);
    EXPECT_TRUE(check.isWaiting(*id));
    EXPECT_EQ(check.timeout(), std::chrono::seconds(8));
  }
  completion(nullptr);
  ASSERT_EQ(posted.size(), 1u);
  posted.front()();
  EXPECT_FALSE(resumed);
}

}  // namespace
}  // namespace tallyvane
