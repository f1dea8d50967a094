#include "net/LineStream.h"

#include <utility>

#include "foundation/Cancelled.h"

namespace tallyvane {

void LineStream::Channel::yield(std::string line) {
  {
    std::lock_guard lock(mutex_);
    if (ended_ || stopped_) {
      return;
    }
    lines_.push_back(std::move(line));
  }
  changed_.notify_all();
}

void LineStream::Channel::finish() {
  fail(nullptr);
}

void LineStream::Channel::fail(std::exception_ptr failure) {
  {
    std::lock_guard lock(mutex_);
    if (ended_ || stopped_) {
      return;
    }
    ended_ = true;
    failure_ = std::move(failure);
  }
  changed_.notify_all();
}

bool LineStream::Channel::consumerStopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

LineStream::LineStream(std::shared_ptr<Channel> channel, std::function<void()> stopProducer)
    : channel_(std::move(channel)), stopProducer_(std::move(stopProducer)) {}

LineStream LineStream::fromLines(std::vector<std::string> lines, std::exception_ptr failure) {
  auto channel = std::make_shared<Channel>();
  for (auto& line : lines) {
    channel->yield(std::move(line));
  }
  channel->fail(std::move(failure));
  return LineStream(std::move(channel), nullptr);
}

LineStream::LineStream(LineStream&& other) noexcept
    : channel_(std::move(other.channel_)), stopProducer_(std::exchange(other.stopProducer_, nullptr)) {}

LineStream& LineStream::operator=(LineStream&& other) noexcept {
  if (this != &other) {
    cancel();
    channel_ = std::move(other.channel_);
    stopProducer_ = std::exchange(other.stopProducer_, nullptr);
  }
  return *this;
}

LineStream::~LineStream() {
  cancel();
}

std::optional<std::string> LineStream::next(std::stop_token stop) {
  if (!channel_) {
    return std::nullopt;
  }
  std::unique_lock lock(channel_->mutex_);
  const bool ready = channel_->changed_.wait(
      lock, stop, [&] { return channel_->stopped_ || channel_->ended_ || !channel_->lines_.empty(); });
  if (!ready) {
    lock.unlock();
    cancel();
    throw Cancelled();
  }
  if (channel_->stopped_) {
    return std::nullopt;
  }
  if (!channel_->lines_.empty()) {
    std::string line = std::move(channel_->lines_.front());
    channel_->lines_.pop_front();
    return line;
  }
  if (channel_->failure_) {
    std::rethrow_exception(channel_->failure_);
  }
  return std::nullopt;
}

void LineStream::cancel() {
  if (channel_) {
    {
      std::lock_guard lock(channel_->mutex_);
      channel_->stopped_ = true;
      channel_->lines_.clear();
    }
    channel_->changed_.notify_all();
  }
  if (auto stopProducer = std::exchange(stopProducer_, nullptr)) {
    stopProducer();
  }
}

}  // namespace tallyvane
