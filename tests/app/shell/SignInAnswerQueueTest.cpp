#include "app/shell/SignInAnswerQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tallyvane {
namespace {

constexpr const char* scheme = "app.tallyvane.mac";

std::string callback(int n) {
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
  SignInAnswerQueue queue(scheme);
  queue.receive(callback(1));
  queue.receive("https://tallyvane.app/not-ours");
  queue.receive(callback(2));
  EXPECT_EQ(queue.pendingCount(), 2u);

  HeldSink sink;
  queue.attach(&sink);
  EXPECT_EQ(sink.received, std::vector<std::string>{callback(1)});  // the second waits for the first

  queue.receive(callback(3));  // arrives while the first is being completed
  sink.finishOldest();
  EXPECT_EQ(sink.received, (std::vector<std::string>{callback(1), callback(2)}));
  sink.finishOldest();
  sink.finishOldest();
  EXPECT_EQ(sink.received, (std::vector<std::string>{callback(1), callback(2), callback(3)}));
  EXPECT_TRUE(sink.pending.empty());
  EXPECT_EQ(queue.pendingCount(), 0u);

  queue.attach(&sink);  // attaching again hands nothing over twice
  EXPECT_EQ(sink.received.size(), 3u);
}

TEST(SignInAnswerQueueTest, DeliversAtOnceAfterAttachmentAndSurvivesACompletionThatEndsInline) {
  SignInAnswerQueue queue(scheme);
  ImmediateSink sink;
  queue.attach(&sink);
  for (int i = 0; i < 3; ++i)
    queue.receive(callback(i));
  EXPECT_EQ(sink.received, (std::vector<std::string>{callback(0), callback(1), callback(2)}));
}

TEST(SignInAnswerQueueTest, KeepsTheNewestCallbacksWhenFull) {
  SignInAnswerQueue queue(scheme);
  const int total = static_cast<int>(SignInAnswerQueue::capacity) + 3;
  for (int i = 0; i < total; ++i)
    queue.receive(callback(i));
  EXPECT_EQ(queue.pendingCount(), SignInAnswerQueue::capacity);

  ImmediateSink sink;
  queue.attach(&sink);
  ASSERT_EQ(sink.received.size(), SignInAnswerQueue::capacity);
  EXPECT_EQ(sink.received.front(), callback(3));
  EXPECT_EQ(sink.received.back(), callback(total - 1));
}

TEST(SignInAnswerQueueTest, DetachedSinkGetsNothingMoreAndLaterCompletionsAreHarmless) {
  auto queue = std::make_unique<SignInAnswerQueue>(scheme);
  HeldSink first;
  queue->attach(&first);
  queue->receive(callback(1));
  queue->receive(callback(2));
  queue->detach();
  first.finishOldest();  // the old controller ends its work after it was let go
  EXPECT_EQ(first.received, std::vector<std::string>{callback(1)});
  EXPECT_EQ(queue->pendingCount(), 1u);

  HeldSink second;
  queue->attach(&second);
  EXPECT_EQ(second.received, std::vector<std::string>{callback(2)});
  queue.reset();
  second.finishOldest();  // a completion after the queue is gone does nothing
}

}  // namespace
}  // namespace tallyvane
