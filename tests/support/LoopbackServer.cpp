#include "support/LoopbackServer.h"

#include <httplib.h>

#include <csignal>
#include <stdexcept>

namespace tallyvane {

namespace {

// httplib records the peer's addresses as if they were request headers.
bool isConnectionPseudoHeader(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

LoopbackRequest loggedRequest(const httplib::Request& request) {
  LoopbackRequest logged;
  logged.method = request.method;
  logged.path = request.path;
  if (const auto question = request.target.find('?'); question != std::string::npos) {
    logged.query = request.target.substr(question + 1);
  }
  for (const auto& [name, value] : request.headers) {
    if (!isConnectionPseudoHeader(name)) {
      logged.headers.push_back(HttpHeaderField{name, value});
    }
  }
  logged.body = request.body;
  return logged;
}

constexpr std::chrono::milliseconds pollInterval{20};

}  // namespace

void LoopbackFeed::push(std::string chunk) {
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::open) {
      return;
    }
    chunks_.push_back(std::move(chunk));
  }
  changed_.notify_all();
}

void LoopbackFeed::finish() {
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::open) {
      state_ = State::finished;
    }
  }
  changed_.notify_all();
}

void LoopbackFeed::abort() {
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::open) {
      state_ = State::aborted;
    }
  }
  changed_.notify_all();
}

bool LoopbackFeed::clientGone() const {
  std::lock_guard lock(mutex_);
  return clientGone_;
}

bool LoopbackFeed::waitUntilClientGone(std::chrono::milliseconds timeout, const std::string& probe) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    push(probe);
    std::unique_lock lock(mutex_);
    if (changed_.wait_for(lock, std::chrono::milliseconds(50), [&] { return clientGone_; })) {
      return true;
    }
  }
  return clientGone();
}

LoopbackReply LoopbackReply::text(int status, std::string body, std::vector<HttpHeaderField> headers) {
  LoopbackReply reply;
  reply.status = status;
  reply.headers = std::move(headers);
  reply.chunks = {std::move(body)};
  return reply;
}

LoopbackReply LoopbackReply::json(int status, std::string body, std::vector<HttpHeaderField> headers) {
  LoopbackReply reply = text(status, std::move(body), std::move(headers));
  reply.contentType = "application/json";
  return reply;
}

LoopbackReply LoopbackReply::redirect(int status, std::string location) {
  return text(status, "moved", {{"Location", std::move(location)}});
}

LoopbackReply LoopbackReply::chunked(std::vector<std::string> chunks, std::chrono::milliseconds interval,
                                     Ending ending) {
  LoopbackReply reply;
  reply.chunks = std::move(chunks);
  reply.chunkInterval = interval;
  reply.ending = ending;
  // A single chunk with a complete ending would otherwise go out with a Content-Length.
  if (reply.chunks.size() <= 1 && ending == Ending::complete) {
    reply.feed = std::make_shared<LoopbackFeed>();
    reply.feed->finish();
  }
  return reply;
}

LoopbackReply LoopbackReply::eventStream(std::shared_ptr<LoopbackFeed> feed, int status) {
  LoopbackReply reply;
  reply.status = status;
  reply.contentType = "text/event-stream";
  reply.feed = std::move(feed);
  return reply;
}

LoopbackReply LoopbackReply::silence() {
  LoopbackReply reply;
  reply.hangBeforeHead = true;
  return reply;
}

LoopbackReply LoopbackReply::from(const ServiceReply& reply) {
  if (reply.stream) {
    throw std::logic_error("LoopbackReply: a streamed service answer needs a feed of its own");
  }
  LoopbackReply converted;
  converted.status = reply.response.status;
  converted.chunks = {reply.response.body};
  for (const HttpHeaderField& field : reply.response.headerFields) {
    if (field.name == "Content-Type") {
      converted.contentType = field.value;
    } else {
      converted.headers.push_back(field);
    }
  }
  return converted;
}

HttpRequest LoopbackServer::asHttpRequest(const LoopbackRequest& request) {
  HttpRequest converted;
  converted.method = request.method;
  converted.url = request.query.empty() ? request.path : request.path + "?" + request.query;
  converted.headers = request.headers;
  converted.body = request.body;
  return converted;
}

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {
  // A client that leaves mid-body must not kill the test program.
  std::signal(SIGPIPE, SIG_IGN);
  server_->set_keep_alive_timeout(1);
  const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
    LoopbackRequest logged = loggedRequest(request);
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(logged);
    }
    changed_.notify_all();

    std::optional<LoopbackReply> reply = replyFor(logged);
    if (!reply) {
      response.status = 404;
      response.set_content("no route", "text/plain");
      return;
    }
    if (reply->hangBeforeHead) {
      waitUntilStopping();
      response.status = 503;
      return;
    }
    response.status = reply->status;
    for (const auto& field : reply->headers) {
      response.set_header(field.name, field.value);
    }
    if (!reply->feed && reply->ending == LoopbackReply::Ending::complete && reply->chunks.size() <= 1) {
      response.set_content(reply->chunks.empty() ? std::string() : reply->chunks.front(), reply->contentType);
      return;
    }
    auto script = std::make_shared<LoopbackReply>(std::move(*reply));
    auto next = std::make_shared<std::size_t>(0);
    response.set_chunked_content_provider(script->contentType, [this, script, next](std::size_t,
                                                                                    httplib::DataSink& sink) {
      const auto write = [&](const std::string& chunk) {
        if (chunk.empty() || sink.write(chunk.data(), chunk.size())) {
          return true;
        }
        if (script->feed) {
          std::lock_guard lock(script->feed->mutex_);
          script->feed->clientGone_ = true;
        }
        if (script->feed) {
          script->feed->changed_.notify_all();
        }
        return false;
      };
      if (*next < script->chunks.size()) {
        if (*next > 0 && script->chunkInterval.count() > 0 && sleepUnlessStopping(script->chunkInterval)) {
          return false;
        }
        return write(script->chunks[(*next)++]);
      }
      if (auto& feed = script->feed) {
        std::unique_lock lock(feed->mutex_);
        while (feed->chunks_.empty() && feed->state_ == LoopbackFeed::State::open) {
          feed->changed_.wait_for(lock, pollInterval);
          lock.unlock();
          const bool stopping = sleepUnlessStopping(std::chrono::milliseconds(0));
          lock.lock();
          if (stopping) {
            return false;
          }
        }
        if (!feed->chunks_.empty()) {
          std::string chunk = std::move(feed->chunks_.front());
          feed->chunks_.pop_front();
          lock.unlock();
          return write(chunk);
        }
        if (feed->state_ == LoopbackFeed::State::finished) {
          sink.done();
          return true;
        }
        return false;
      }
      switch (script->ending) {
        case LoopbackReply::Ending::complete:
          sink.done();
          return true;
        case LoopbackReply::Ending::hang:
          waitUntilStopping();
          return false;
        case LoopbackReply::Ending::abort:
          return false;
      }
      return false;
    });
  };
  server_->Get(".*", serve);
  server_->Post(".*", serve);
  server_->Put(".*", serve);
  server_->Patch(".*", serve);
  server_->Delete(".*", serve);
  server_->Options(".*", serve);

  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    throw std::runtime_error("LoopbackServer: cannot bind to 127.0.0.1");
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!server_->is_running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      stop();
      throw std::runtime_error("LoopbackServer: did not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LoopbackServer::~LoopbackServer() {
  stop();
}

std::string LoopbackServer::origin() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::string LoopbackServer::url(std::string_view pathAndQuery) const {
  return origin() + std::string(pathAndQuery);
}

void LoopbackServer::on(const std::string& method, const std::string& path, LoopbackReply reply) {
  on(method, path, [reply = std::move(reply)](const LoopbackRequest&) { return reply; });
}

void LoopbackServer::on(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}].standing = std::move(handler);
}

void LoopbackServer::enqueue(const std::string& method, const std::string& path, LoopbackReply reply) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}].queued.push_back(std::move(reply));
}

std::optional<LoopbackReply> LoopbackServer::replyFor(const LoopbackRequest& request) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    const auto route = routes_.find({request.method, request.path});
    if (route == routes_.end()) {
      return std::nullopt;
    }
    if (!route->second.queued.empty()) {
      LoopbackReply reply = std::move(route->second.queued.front());
      route->second.queued.pop_front();
      return reply;
    }
    handler = route->second.standing;
  }
  if (!handler) {
    return std::nullopt;
  }
  return handler(request);
}

std::vector<LoopbackRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<LoopbackRequest> LoopbackServer::requests(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<LoopbackRequest> matching;
  for (const auto& request : requests_) {
    if (request.path == path) {
      matching.push_back(request);
    }
  }
  return matching;
}

bool LoopbackServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

bool LoopbackServer::sleepUnlessStopping(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, duration, [&] { return stopping_; });
}

void LoopbackServer::waitUntilStopping() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopping_; });
}

void LoopbackServer::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      return;
    }
    stopping_ = true;
  }
  changed_.notify_all();
  server_->stop();
  if (thread_.joinable()) {
    thread_.join();
  }
}

}  // namespace tallyvane
