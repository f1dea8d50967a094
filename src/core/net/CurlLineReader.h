#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "net/CurlTransfer.h"
#include "net/HttpRequest.h"
#include "net/HttpResponse.h"
#include "net/LineStream.h"

namespace tallyvane {

// What the reading thread of a line stream shares with the caller that waits for the head.
struct CurlLineReader {
  explicit CurlLineReader(const HttpRequest& request, std::chrono::milliseconds resourceTimeout)
      : transfer(request, resourceTimeout) {}

  CurlTransfer transfer;
  std::shared_ptr<LineStream::Channel> channel = std::make_shared<LineStream::Channel>();

  std::mutex mutex;
  std::condition_variable headArrived;
  std::optional<HttpResponse> head;
  std::exception_ptr headFailure;

  // Runs the exchange on the calling thread: publishes the head (or the failure that came
  // instead), then passes the body on as lines until it ends, fails or the consumer stops.
  void run();
};

}  // namespace tallyvane
