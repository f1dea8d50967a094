#include "support/FakeTransport.h"

#include <stdexcept>
#include <utility>

#include "foundation/Cancelled.h"

namespace tallyvane {

HttpResponse FakeTransport::response(int status, std::string body, std::vector<HttpHeaderField> headers) {
  HttpResponse response;
  response.status = status;
  response.body = std::move(body);
  response.headerFields = std::move(headers);
  return response;
}

void FakeTransport::enqueue(HttpResponse response) {
  std::lock_guard lock(mutex_);
  script_.emplace_back(std::move(response));
}

void FakeTransport::enqueueFailure(std::exception_ptr failure) {
  std::lock_guard lock(mutex_);
  script_.emplace_back(std::move(failure));
}

void FakeTransport::enqueueLines(HttpResponse head, std::vector<std::string> lines,
                                 std::exception_ptr endFailure) {
  std::lock_guard lock(mutex_);
  script_.emplace_back(Lines{std::move(head), std::move(lines), std::move(endFailure)});
}

void FakeTransport::setHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<HttpRequest> FakeTransport::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t FakeTransport::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

FakeTransport::Reply FakeTransport::take(const HttpRequest& request) const {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (!script_.empty()) {
      Reply reply = std::move(script_.front());
      script_.pop_front();
      return reply;
    }
    handler = handler_;
  }
  if (!handler) {
    throw std::logic_error("FakeTransport: no scripted reply for " + request.method + " " + request.url);
  }
  return handler(request);
}

namespace {

void fillURL(HttpResponse& response, const HttpRequest& request) {
  if (response.url.empty()) {
    response.url = request.url;
  }
}

}  // namespace

HttpResponse FakeTransport::send(const HttpRequest& request, std::stop_token stop) const {
  if (stop.stop_requested()) {
    throw Cancelled();
  }
  Reply reply = take(request);
  if (auto* failure = std::get_if<std::exception_ptr>(&reply)) {
    std::rethrow_exception(*failure);
  }
  if (std::holds_alternative<Lines>(reply)) {
    throw std::logic_error("FakeTransport: a scripted line stream was met by send for " + request.url);
  }
  auto response = std::get<HttpResponse>(std::move(reply));
  fillURL(response, request);
  return response;
}

HttpLines FakeTransport::lines(const HttpRequest& request, std::stop_token stop) const {
  if (stop.stop_requested()) {
    throw Cancelled();
  }
  Reply reply = take(request);
  if (auto* failure = std::get_if<std::exception_ptr>(&reply)) {
    std::rethrow_exception(*failure);
  }
  if (auto* lines = std::get_if<Lines>(&reply)) {
    fillURL(lines->head, request);
    return HttpLines{std::move(lines->head),
                     LineStream::fromLines(std::move(lines->lines), std::move(lines->endFailure))};
  }
  // A whole response: split its body as the interface's default does.
  FakeTransport single;
  single.enqueue(std::get<HttpResponse>(std::move(reply)));
  auto result = single.QelTransport::lines(request, stop);
  fillURL(result.response, request);
  return result;
}

}  // namespace tallyvane
