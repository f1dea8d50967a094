#include "app/shell/SignInAnswerQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tallyvane {
namespace {

constexpr const char* callbackScheme = "app.tallyvane.mac";

std::string numberedCallback(int n) {
  return "app.tallyvane.mac://callback?code=C" + std::to_string(n);
}

// Holds every completion until the test finishes it, as a controller awaiting the service would.
class HeldSink : public SignInSink {
 public:
  void completeSignIn(const std::string& url, std::function<void()> done) override {
    received.push_back(url);
    pending.push_back(std::move(done));
  }
  void finishOldest() {
    auto done = std::move(pending.front());
    pending.erase(pending.begin());
    done();
  }
  std::vector<std::string> received;
  std::vector<std::function<void()>> pending;
};

// Finishes each completion before returning.
class ImmediateSink : public SignInSink {
 public:
  void completeSignIn(const std::string& url, std::function<void()> done) override {
    received.push_back(url);
    done();
  }
  std::vector<std::string> received;
};

TEST(SignInAnswerQueueTest, KeepsCallbacksUntilASinkAttachesThenHandsThemOverInOrderOneAtATime) {
  SignInAnswerQueue queue(callbackScheme);
  queue.receive(numberedCallback(1));
  queue.receive("https://tallyvane.app/not-ours");
  queue.receive(numberedCallback(2));
  EXPECT_EQ(queue.pendingCount(), 2u);

  HeldSink sink;
  queue.attach(&sink);
  EXPECT_EQ(sink.received, std::vector<std::string>{numberedCallback(1)});  // the second waits for the first

  queue.receive(numberedCallback(3));  // arrives while the first is being completed
  sink.finishOldest();
  EXPECT_EQ(sink.received, (std::vector<std::string>{numberedCallback(1), numberedCallback(2)}));
  sink.finishOldest();
  sink.finishOldest();
  EXPECT_EQ(sink.received,
            (std::vector<std::string>{numberedCallback(1), numberedCallback(2), numberedCallback(3)}));
  EXPECT_TRUE(sink.pending.empty());
  EXPECT_EQ(queue.pendingCount(), 0u);

  queue.attach(&sink);  // attaching again hands nothing over twice
  EXPECT_EQ(sink.received.size(), 3u);
}

TEST(SignInAnswerQueueTest, DeliversAtOnceAfterAttachmentAndSurvivesACompletionThatEndsInline) {
  SignInAnswerQueue queue(callbackScheme);
  ImmediateSink sink;
  queue.attach(&sink);
  for (int i = 0; i < 3; ++i)
    queue.receive(numberedCallback(i));
  EXPECT_EQ(sink.received,
            (std::vector<std::string>{numberedCallback(0), numberedCallback(1), numberedCallback(2)}));
}

TEST(SignInAnswerQueueTest, KeepsTheNewestCallbacksWhenFull) {
  SignInAnswerQueue queue(callbackScheme);
  const int total = static_cast<int>(SignInAnswerQueue::capacity) + 3;
  for (int i = 0; i < total; ++i)
    queue.receive(numberedCallback(i));
  EXPECT_EQ(queue.pendingCount(), SignInAnswerQueue::capacity);

  ImmediateSink sink;
  queue.attach(&sink);
  ASSERT_EQ(sink.received.size(), SignInAnswerQueue::capacity);
  EXPECT_EQ(sink.received.front(), numberedCallback(3));
  EXPECT_EQ(sink.received.back(), numberedCallback(total - 1));
}

TEST(SignInAnswerQueueTest, DetachedSinkGetsNothingMoreAndLaterCompletionsAreHarmless) {
  auto queue = std::make_unique<SignInAnswerQueue>(callbackScheme);
  HeldSink first;
  queue->attach(&first);
  queue->receive(numberedCallback(1));
  queue->receive(numberedCallback(2));
  queue->detach();
  first.finishOldest();  // the old controller ends its work after it was let go
  EXPECT_EQ(first.received, std::vector<std::string>{numberedCallback(1)});
  EXPECT_EQ(queue->pendingCount(), 1u);

  HeldSink second;
  queue->attach(&second);
  EXPECT_EQ(second.received, std::vector<std::string>{numberedCallback(2)});
  queue.reset();
  second.finishOldest();  // a completion after the queue is gone does nothing
}

}  // namespace
}  // namespace tallyvane
