#include "fakeservice/ServiceHandler.h"

#include "foundation/StrictJson.h"

namespace tallyvane {

void ServiceEventFeed::push(std::string text) {
  {
    std::lock_guard lock(mutex_);
    if (ended_ || closed_) {
      return;
    }
    pending_.push_back(std::move(text));
  }
  changed_.notify_all();
}

void ServiceEventFeed::finish() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

void ServiceEventFeed::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    pending_.clear();
  }
  changed_.notify_all();
}

bool ServiceEventFeed::isClosed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::optional<std::string> ServiceEventFeed::next(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, wait, [&] { return !pending_.empty() || ended_ || closed_; });
  if (pending_.empty()) {
    return std::nullopt;
  }
  std::string text = std::move(pending_.front());
  pending_.pop_front();
  return text;
}

bool ServiceEventFeed::isDrained() const {
  std::lock_guard lock(mutex_);
  return (ended_ || closed_) && pending_.empty();
}

ServiceReply ServiceReply::json(int status, std::string body, std::vector<HttpHeaderField> headers) {
  ServiceReply reply;
  reply.response.status = status;
  reply.response.headerFields = std::move(headers);
  reply.response.headerFields.push_back({"Content-Type", "application/json"});
  reply.response.body = std::move(body);
  return reply;
}

ServiceReply ServiceReply::html(int status, std::string body) {
  ServiceReply reply;
  reply.response.status = status;
  reply.response.headerFields = {{"Content-Type", "text/html; charset=utf-8"}};
  reply.response.body = std::move(body);
  return reply;
}

ServiceReply ServiceReply::redirect(std::string location) {
  ServiceReply reply;
  reply.response.status = 302;
  reply.response.headerFields = {{"Location", std::move(location)}, {"Content-Type", "text/plain"}};
  reply.response.body = "Redirecting";
  return reply;
}

ServiceReply ServiceReply::error(int status, std::string_view code, std::vector<HttpHeaderField> headers) {
  const Json envelope = {{"error", {{"code", std::string(code)}, {"message", std::string(code)}}}};
  return json(status, envelope.dump(), std::move(headers));
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

std::string percentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

}  // namespace

ServiceTarget ServiceTarget::of(std::string_view url) {
  if (const auto scheme = url.find("://"); scheme != std::string_view::npos) {
    const auto slash = url.find('/', scheme + 3);
    url = slash == std::string_view::npos ? std::string_view("/") : url.substr(slash);
  }
  if (const auto hash = url.find('#'); hash != std::string_view::npos) {
    url = url.substr(0, hash);
  }
  ServiceTarget target;
  const auto question = url.find('?');
  target.path = percentDecoded(url.substr(0, question));
  if (question == std::string_view::npos) {
    return target;
  }
  std::string_view query = url.substr(question + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    const auto equals = item.find('=');
    target.query[percentDecoded(item.substr(0, equals))] =
        equals == std::string_view::npos ? std::string() : percentDecoded(item.substr(equals + 1));
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
  return target;
}

std::optional<std::string> ServiceTarget::item(const std::string& name) const {
  const auto found = query.find(name);
  return found == query.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace tallyvane
