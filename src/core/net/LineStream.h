#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tallyvane {

// The body of a response as text lines, fed by exactly one producer and read by one consumer.
// Lines wait in an unbounded queue: the producer never waits for the consumer.
// Dropping the stream or cancelling it stops the producer, so nobody reads a body nobody wants.
class LineStream {
 public:
  // The producing end, shared with whoever feeds the stream.
  class Channel {
   public:
    // Each does nothing once the stream has ended or its consumer stopped.
    void yield(std::string line);
    void finish();
    void fail(std::exception_ptr failure);
    // True once the consumer stopped; a producer checks it to stop early.
    bool consumerStopped() const;

   private:
    friend class LineStream;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::string> lines_;
    bool ended_ = false;
    bool stopped_ = false;
    std::exception_ptr failure_;
  };

  // `stopProducer` runs once when the consumer cancels or drops the stream (also after a normal
  // end): it must make the producer stop and may wait for it.
  LineStream(std::shared_ptr<Channel> channel, std::function<void()> stopProducer);
  // A stream that yields `lines`, then finishes, or fails with `failure` when one is given.
  static LineStream fromLines(std::vector<std::string> lines, std::exception_ptr failure = nullptr);

  LineStream(LineStream&& other) noexcept;
  LineStream& operator=(LineStream&& other) noexcept;
  LineStream(const LineStream&) = delete;
  LineStream& operator=(const LineStream&) = delete;
  ~LineStream();

  // The next line, waiting for it; nothing once the stream finished or was cancelled. Throws the
  // failure that ended the stream (after the lines delivered before it), and `Cancelled` when
  // `stop` is requested while waiting, which also cancels the stream.
  std::optional<std::string> next(std::stop_token stop = {});

  // Ends the stream from the consumer's side and stops its producer.
  void cancel();

 private:
  std::shared_ptr<Channel> channel_;
  std::function<void()> stopProducer_;
};

}  // namespace tallyvane
