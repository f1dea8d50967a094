#include "support/FakeTransport.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <thread>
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

void FakeTransport::serve(std::shared_ptr<ServiceHandler> service) {
  std::lock_guard lock(mutex_);
  service_ = std::move(service);
}

std::vector<HttpRequest> FakeTransport::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t FakeTransport::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

FakeTransport::~FakeTransport() {
  std::lock_guard lock(mutex_);
  for (const Pending& waiting : pending_) {
    releases_.emplace(waiting.ticket, std::make_exception_ptr(std::logic_error(
                                          "FakeTransport: destroyed while holding " + waiting.request.url)));
  }
  pending_.clear();
  released_.notify_all();
}

namespace {

// The path of a URL, and the path with its query, without scheme and authority.
std::pair<std::string, std::string> pathOf(const std::string& url) {
  std::size_t start = 0;
  if (const auto scheme = url.find("://"); scheme != std::string::npos) {
    start = url.find('/', scheme + 3);
    if (start == std::string::npos) {
      return {"/", "/"};
    }
  }
  std::string withQuery = url.substr(start);
  if (const auto hash = withQuery.find('#'); hash != std::string::npos) {
    withQuery.resize(hash);
  }
  return {withQuery.substr(0, withQuery.find('?')), withQuery};
}

}  // namespace

void FakeTransport::route(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}] = Route{std::move(handler), false};
}

void FakeTransport::route(const std::string& method, const std::string& path, HttpResponse response) {
  route(method, path, [response = std::move(response)](const HttpRequest&) { return response; });
}

void FakeTransport::hold(const std::string& method, const std::string& path) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}] = Route{nullptr, true};
}

std::vector<FakeTransport::Pending> FakeTransport::pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

bool FakeTransport::waitForPending(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return released_.wait_for(lock, timeout, [&] { return pending_.size() >= count; });
}

bool FakeTransport::answer(std::size_t ticket, HttpResponse response) {
  std::lock_guard lock(mutex_);
  const auto waiting = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const Pending& item) { return item.ticket == ticket; });
  if (waiting == pending_.end()) {
    return false;
  }
  pending_.erase(waiting);
  releases_.emplace(ticket, std::move(response));
  released_.notify_all();
  return true;
}

bool FakeTransport::fail(std::size_t ticket, std::exception_ptr failure) {
  std::lock_guard lock(mutex_);
  const auto waiting = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const Pending& item) { return item.ticket == ticket; });
  if (waiting == pending_.end()) {
    return false;
  }
  pending_.erase(waiting);
  releases_.emplace(ticket, std::move(failure));
  released_.notify_all();
  return true;
}

const FakeTransport::Route* FakeTransport::routeForLocked(const HttpRequest& request) const {
  const auto [path, withQuery] = pathOf(request.url);
  for (const std::string& key : {withQuery, path}) {
    if (const auto found = routes_.find({request.method, key}); found != routes_.end()) {
      return &found->second;
    }
  }
  return nullptr;
}

FakeTransport::Reply FakeTransport::waitForRelease(const HttpRequest& request, std::stop_token stop) const {
  std::unique_lock lock(mutex_);
  const std::size_t ticket = nextTicket_++;
  pending_.push_back(Pending{ticket, request});
  released_.notify_all();
  released_.wait(lock, stop, [&] { return releases_.count(ticket) > 0; });
  if (const auto found = releases_.find(ticket); found != releases_.end()) {
    Reply reply = std::move(found->second);
    releases_.erase(found);
    return reply;
  }
  // Cancelled while held: the request is no longer pending.
  std::erase_if(pending_, [&](const Pending& item) { return item.ticket == ticket; });
  return std::make_exception_ptr(Cancelled());
}

FakeTransport::Reply FakeTransport::take(const HttpRequest& request, std::stop_token stop) const {
  Handler handler;
  std::shared_ptr<ServiceHandler> service;
  bool held = false;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (const Route* matched = routeForLocked(request)) {
      held = matched->held;
      handler = matched->handler;
    } else if (!script_.empty()) {
      Reply reply = std::move(script_.front());
      script_.pop_front();
      return reply;
    } else {
      handler = handler_;
      service = service_;
    }
  }
  if (held) {
    return waitForRelease(request, stop);
  }
  if (service) {
    ServiceReply reply = service->handle(request);
    if (reply.stream) {
      return LiveLines{std::move(reply.response), std::move(reply.stream)};
    }
    return std::move(reply.response);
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

// The lines of a live feed, split at LF (a CR before it dropped), read on a thread of their own.
LineStream linesOf(std::shared_ptr<ServiceEventFeed> feed) {
  auto channel = std::make_shared<LineStream::Channel>();
  auto producer = std::make_shared<std::thread>([feed, channel] {
    std::string partial;
    while (!channel->consumerStopped() && !feed->isDrained()) {
      const std::optional<std::string> text = feed->next(std::chrono::milliseconds(20));
      if (!text) {
        continue;
      }
      partial += *text;
      for (std::size_t end = partial.find('\n'); end != std::string::npos; end = partial.find('\n')) {
        std::string line = partial.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
          line.pop_back();
        }
        channel->yield(std::move(line));
        partial.erase(0, end + 1);
      }
    }
    channel->finish();
  });
  return LineStream(channel, [feed, producer] {
    feed->close();
    if (producer->joinable()) {
      producer->join();
    }
  });
}

}  // namespace

HttpResponse FakeTransport::send(const HttpRequest& request, std::stop_token stop) const {
  if (stop.stop_requested()) {
    throw Cancelled();
  }
  Reply reply = take(request, stop);
  if (auto* failure = std::get_if<std::exception_ptr>(&reply)) {
    std::rethrow_exception(*failure);
  }
  if (std::holds_alternative<Lines>(reply) || std::holds_alternative<LiveLines>(reply)) {
    throw std::logic_error("FakeTransport: a line stream was met by send for " + request.url);
  }
  auto response = std::get<HttpResponse>(std::move(reply));
  fillURL(response, request);
  return response;
}

HttpLines FakeTransport::lines(const HttpRequest& request, std::stop_token stop) const {
  if (stop.stop_requested()) {
    throw Cancelled();
  }
  Reply reply = take(request, stop);
  if (auto* failure = std::get_if<std::exception_ptr>(&reply)) {
    std::rethrow_exception(*failure);
  }
  if (auto* lines = std::get_if<Lines>(&reply)) {
    fillURL(lines->head, request);
    return HttpLines{std::move(lines->head),
                     LineStream::fromLines(std::move(lines->lines), std::move(lines->endFailure))};
  }
  if (auto* live = std::get_if<LiveLines>(&reply)) {
    fillURL(live->head, request);
    return HttpLines{std::move(live->head), linesOf(live->feed)};
  }
  // A whole response: split its body as the interface's default does.
  FakeTransport single;
  single.enqueue(std::get<HttpResponse>(std::move(reply)));
  auto result = single.QelTransport::lines(request, stop);
  fillURL(result.response, request);
  return result;
}

}  // namespace tallyvane
