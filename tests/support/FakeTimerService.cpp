#include "support/FakeTimerService.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace tallyvane {
namespace {

std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

LoopbackReply failure(int status, const std::string& code) {
  return LoopbackReply::json(status, Json{{"error", {{"code", code}, {"message", code}}}}.dump());
}

// The value of `name` in a raw query, undecoded.
std::optional<std::string> queryValue(const std::string& query, const std::string& name) {
  std::size_t start = 0;
  while (start <= query.size()) {
    const std::size_t end = std::min(query.find('&', start), query.size());
    const std::string item = query.substr(start, end - start);
    if (item.rfind(name + "=", 0) == 0) {
      return item.substr(name.size() + 1);
    }
    start = end + 1;
  }
  return std::nullopt;
}

const Json* findById(const Json& list, const std::string& id) {
  for (const Json& item : list) {
    if (item.is_object() && item.contains("id") && item["id"].is_string() &&
        lowercased(item["id"].get<std::string>()) == lowercased(id)) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace

FakeTimerService::FakeTimerService(LoopbackServer& server, std::string cookie, std::string workspaceID)
    : server_(server), cookie_(std::move(cookie)), workspaceID_(std::move(workspaceID)) {
  const std::string workspace = "/api/internal/workspaces/" + workspaceID_ + "/";
  const auto guarded = [this](auto answer) {
    return [this, answer](const LoopbackRequest& request) {
      return signedIn(request) ? answer(request) : failure(401, "AUTHENTICATION_REQUIRED");
    };
  };
  server_.on("GET", "/api/internal/timer", guarded([this](const LoopbackRequest&) {
               std::lock_guard lock(mutex_);
               return LoopbackReply::json(200, Json{{"timer", active_ ? *active_ : Json(nullptr)}}.dump());
             }));
  server_.on("POST", workspace + "timers/start",
             guarded([this](const LoopbackRequest& r) { return start(r); }));
  server_.on("GET", workspace + "time-entries", guarded([this](const LoopbackRequest& request) {
               std::lock_guard lock(mutex_);
               std::size_t limit = entries_.size();
               if (const std::optional<std::string> asked = queryValue(request.query, "limit")) {
                 limit = std::min<std::size_t>(limit, std::stoul(*asked));
               }
               Json page = Json::array();
               for (std::size_t i = 0; i < limit; ++i) {
                 page.push_back(entries_[i]);
               }
               return LoopbackReply::json(200, Json{{"entries", page}, {"nextCursor", nullptr}}.dump());
             }));
  server_.on("GET", workspace + "projects", guarded([this](const LoopbackRequest&) {
               std::lock_guard lock(mutex_);
               return LoopbackReply::json(200, Json{{"clients", clients_}, {"projects", projects_}}.dump());
             }));
  server_.on("GET", workspace + "mobile/summary", guarded([this](const LoopbackRequest&) {
               std::lock_guard lock(mutex_);
               return LoopbackReply::json(200, summary_.dump());
             }));
  server_.on("GET", "/api/internal/timer/events", [this](const LoopbackRequest& request) {
    return signedIn(request) ? openStream() : failure(401, "AUTHENTICATION_REQUIRED");
  });
}

FakeTimerService::~FakeTimerService() {
  // The routes call into this object: no answer may run once it is gone.
  finishStreams();
  server_.stop();
}

bool FakeTimerService::signedIn(const LoopbackRequest& request) const {
  return request.header("Cookie") == cookie_;
}

void FakeTimerService::setActiveTimer(std::optional<Json> timer) {
  std::lock_guard lock(mutex_);
  active_ = std::move(timer);
  if (active_ && active_->contains("id") && (*active_)["id"].is_string()) {
    registerStopRouteLocked((*active_)["id"].get<std::string>());
  }
}

std::optional<Json> FakeTimerService::activeTimer() const {
  std::lock_guard lock(mutex_);
  return active_;
}

void FakeTimerService::setTimeEntries(Json entries) {
  std::lock_guard lock(mutex_);
  entries_ = std::move(entries);
}

void FakeTimerService::setChoices(Json clients, Json projects) {
  std::lock_guard lock(mutex_);
  clients_ = std::move(clients);
  projects_ = std::move(projects);
}

void FakeTimerService::setSummary(Json summary) {
  std::lock_guard lock(mutex_);
  summary_ = std::move(summary);
}

void FakeTimerService::setOmitsWorkspaceOfStartedTimers(bool omits) {
  std::lock_guard lock(mutex_);
  omitWorkspace_ = omits;
}

std::size_t FakeTimerService::performedMutations() const {
  std::lock_guard lock(mutex_);
  return mutations_;
}

std::optional<LoopbackReply> FakeTimerService::replayLocked(const std::string& key,
                                                            const std::string& fingerprint) const {
  const auto known = idempotency_.find(key);
  if (known == idempotency_.end()) {
    return std::nullopt;
  }
  if (known->second.fingerprint != fingerprint) {
    return failure(409, "IDEMPOTENCY_CONFLICT");
  }
  return known->second.reply;
}

LoopbackReply FakeTimerService::start(const LoopbackRequest& request) {
  const std::optional<std::string> key = request.header("Idempotency-Key");
  Json body;
  try {
    body = Json::parse(request.body);
  } catch (const Json::exception&) {
    return failure(400, "INVALID_REQUEST");
  }
  if (!key || key->empty() || !body.is_object() || !body.contains("projectId") ||
      !body["projectId"].is_string() || !body.contains("billable") || !body["billable"].is_boolean()) {
    return failure(400, "INVALID_REQUEST");
  }
  std::lock_guard lock(mutex_);
  const std::string fingerprint = request.path + "\n" + body.dump();
  if (std::optional<LoopbackReply> replay = replayLocked(*key, fingerprint)) {
    return *replay;
  }
  const std::string projectId = body["projectId"].get<std::string>();
  const Json* project = findById(projects_, projectId);
  if (!project) {
    return failure(404, "PROJECT_NOT_FOUND");
  }
  const std::string clientId = project->value("clientId", "");
  const Json* client = findById(clients_, clientId);
  char id[40];
  std::snprintf(id, sizeof id, "6F1C2A9E-0000-4000-8000-%012zu", nextTimer_++);
  Json timer = {{"id", id},
                {"clientId", clientId},
                {"clientName", client ? client->value("name", "") : "Client"},
                {"projectId", projectId},
                {"projectName", project->value("name", "")},
                {"color", "#3366FF"},
                {"billable", body["billable"]},
                {"startedAt", "2025-03-04T09:30:00.000Z"},
                {"elapsedSeconds", 0}};
  if (body.contains("note")) {
    timer["note"] = body["note"];
  }
  if (!omitWorkspace_) {
    timer["workspaceId"] = workspaceID_;
  }
  active_ = timer;
  registerStopRouteLocked(id);
  ++mutations_;
  LoopbackReply reply = LoopbackReply::json(200, Json{{"timer", timer}}.dump());
  idempotency_[*key] = {fingerprint, reply};
  broadcastLocked("change");
  return reply;
}

LoopbackReply FakeTimerService::stop(const LoopbackRequest& request) {
  const std::optional<std::string> key = request.header("Idempotency-Key");
  if (!key || key->empty()) {
    return failure(400, "INVALID_REQUEST");
  }
  const std::string prefix = "/api/internal/workspaces/" + workspaceID_ + "/timers/";
  const std::string id = request.path.substr(prefix.size(), request.path.size() - prefix.size() - 5);
  std::lock_guard lock(mutex_);
  const std::string fingerprint = request.path;
  if (std::optional<LoopbackReply> replay = replayLocked(*key, fingerprint)) {
    return *replay;
  }
  if (!active_ || lowercased((*active_)["id"].get<std::string>()) != lowercased(id)) {
    return failure(404, "TIMER_NOT_FOUND");
  }
  LoopbackReply reply = LoopbackReply::json(200, Json{{"stoppedTimerId", (*active_)["id"]}}.dump());
  active_.reset();
  ++mutations_;
  idempotency_[*key] = {fingerprint, reply};
  broadcastLocked("change");
  return reply;
}

void FakeTimerService::registerStopRouteLocked(const std::string& timerID) {
  const std::string path =
      "/api/internal/workspaces/" + workspaceID_ + "/timers/" + lowercased(timerID) + "/stop";
  server_.on("POST", path, [this](const LoopbackRequest& request) {
    return signedIn(request) ? stop(request) : failure(401, "AUTHENTICATION_REQUIRED");
  });
}

std::string FakeTimerService::event(const std::string& name, const std::string& lineEnd) {
  return "event: " + name + lineEnd + "data: {}" + lineEnd + lineEnd;
}

void FakeTimerService::setStreamStyle(StreamStyle style) {
  std::lock_guard lock(mutex_);
  style_ = std::move(style);
}

void FakeTimerService::refuseNextStream(int status) {
  std::lock_guard lock(mutex_);
  refuseNext_ = status;
}

LoopbackReply FakeTimerService::openStream() {
  std::lock_guard lock(mutex_);
  if (refuseNext_) {
    const int status = *refuseNext_;
    refuseNext_.reset();
    return failure(status, status == 401 ? "AUTHENTICATION_REQUIRED" : "INTERNAL_ERROR");
  }
  Stream stream{std::make_shared<LoopbackFeed>(), 0};
  pushEventLocked(stream, "ready");
  streams_.push_back(stream);
  return LoopbackReply::eventStream(stream.feed);
}

void FakeTimerService::pushEventLocked(Stream& stream, const std::string& name) {
  if (style_.closeAfterEvents && stream.events >= *style_.closeAfterEvents) {
    return;
  }
  const std::string text = event(name, style_.lineEnd);
  if (style_.splitCarriageReturns && style_.lineEnd == "\r\n") {
    // Each chunk ends between a CR and its LF; the pauses keep the chunks apart on the wire.
    std::size_t begin = 0;
    for (std::size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', cr + 1)) {
      stream.feed->push(text.substr(begin, cr + 1 - begin));
      begin = cr + 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    stream.feed->push(text.substr(begin));
  } else {
    stream.feed->push(text);
  }
  if (style_.closeAfterEvents && ++stream.events >= *style_.closeAfterEvents) {
    stream.feed->finish();
  }
}

void FakeTimerService::broadcastLocked(const std::string& name) {
  for (Stream& stream : streams_) {
    pushEventLocked(stream, name);
  }
}

void FakeTimerService::sendKeepAlive() {
  std::lock_guard lock(mutex_);
  for (Stream& stream : streams_) {
    stream.feed->push(": keep-alive" + style_.lineEnd + style_.lineEnd);
  }
}

void FakeTimerService::sendRaw(const std::string& text) {
  std::lock_guard lock(mutex_);
  for (Stream& stream : streams_) {
    stream.feed->push(text);
  }
}

void FakeTimerService::sendChange() {
  std::lock_guard lock(mutex_);
  broadcastLocked("change");
}

void FakeTimerService::finishStreams() {
  std::lock_guard lock(mutex_);
  for (Stream& stream : streams_) {
    stream.feed->finish();
  }
}

bool FakeTimerService::waitUntilStreamsClosed(std::chrono::milliseconds timeout) {
  std::vector<Stream> streams;
  {
    std::lock_guard lock(mutex_);
    streams = streams_;
  }
  for (Stream& stream : streams) {
    if (!stream.feed->waitUntilClientGone(timeout)) {
      return false;
    }
  }
  return true;
}

}  // namespace tallyvane
