#include "fakeservice/DevService.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "activity/Observation.h"
#include "activity/WorkProject.h"
#include "evidence/ActivitySummaryRequest.h"
#include "evidence/QelRequest.h"
#include "evidence/ScreenText.h"
#include "foundation/AtomicFile.h"
#include "foundation/FileError.h"
#include "foundation/Iso8601.h"
#include "foundation/Text.h"
#include "service/AppIdentity.h"
#include "service/MacSignInRequest.h"

namespace tallyvane {
namespace {

constexpr std::size_t maximumStateBytes = 64 * 1024 * 1024;
constexpr std::size_t maximumPageSize = 100;
constexpr std::size_t keptIdempotencyKeys = 500;
constexpr std::int64_t payRateCents = 6000;
constexpr std::int64_t billableRateCents = 9000;

struct Workspace {
  const char* id;
  const char* name;
  const char* role;
};

// One workspace where the user is a client, two whose names sort by number.
constexpr Workspace workspaces[] = {
    {"ws-client", "Harbor Client Portal", "client"},
    {"ws-studio-2", "Studio 2", "owner"},
    {"ws-studio-10", "Studio 10", "member"},
};

struct Client {
  const char* id;
  const char* name;
};
constexpr Client clients[] = {
    {"c0a1b2c3-0000-4000-8000-000000000001", "Acme"},
    {"c0a1b2c3-0000-4000-8000-000000000002", "Northwind"},
};

struct Project {
  const char* id;
  const char* clientId;
  const char* name;
  const char* context;
  const char* color;
  const char* billingMode;
};
constexpr Project projects[] = {
    {"a0a1b2c3-0000-4000-8000-000000000001", "c0a1b2c3-0000-4000-8000-000000000001", "Website",
     "The public website and its content", "#3366FF", "hourly"},
    {"a0a1b2c3-0000-4000-8000-000000000002", "c0a1b2c3-0000-4000-8000-000000000001", "Mobile App",
     "The phone application", "#22AA66", "hourly"},
    {"a0a1b2c3-0000-4000-8000-000000000003", "c0a1b2c3-0000-4000-8000-000000000002", "Support",
     "Answering customer questions", "#EE7722", "fixed"},
};

// Classification by keywords: the first rule whose keyword appears in the evidence (any case)
// decides the category.
struct KeywordRule {
  const char* keyword;
  const char* category;
};
constexpr KeywordRule keywordRules[] = {
    {"terminal", "development"},   {"code", "development"},       {"github", "development"},
    {"compile", "development"},    {"figma", "design"},           {"sketch", "design"},
    {"draft", "writing"},          {"document", "writing"},       {"mail", "communication"},
    {"slack", "communication"},    {"chat", "communication"},     {"meeting", "meetings"},
    {"zoom", "meetings"},          {"calendar", "meetings"},      {"roadmap", "planning"},
    {"invoice", "administration"}, {"expense", "administration"}, {"wikipedia", "research"},
    {"youtube", "personal"},       {"netflix", "personal"},       {"game", "personal"},
};

const Workspace* findWorkspace(const std::string& id) {
  for (const Workspace& workspace : workspaces) {
    if (id == workspace.id) {
      return &workspace;
    }
  }
  return nullptr;
}

const Project* findProject(const std::string& id) {
  for (const Project& project : projects) {
    if (Text::lowercased(id) == project.id) {
      return &project;
    }
  }
  return nullptr;
}

const char* clientName(const std::string& id) {
  for (const Client& client : clients) {
    if (id == client.id) {
      return client.name;
    }
  }
  return "Client";
}

// A member of a JSON object, or null when it is absent or `object` is no object (a const JSON
// object must never be indexed by a missing key).
const Json& field(const Json& object, const char* key) {
  static const Json absent;
  if (!object.is_object()) {
    return absent;
  }
  const auto found = object.find(key);
  return found == object.end() ? absent : *found;
}

// A member holding an ISO 8601 date; nothing when it is absent, no text or no date.
std::optional<Date> dateField(const Json& object, const char* key) {
  const Json& value = field(object, key);
  return value.is_string() ? Iso8601::parse(value.get<std::string>()) : std::nullopt;
}

// A member's text in lower case; empty when it is absent or no text.
std::string lowercasedField(const Json& object, const char* key) {
  const Json& value = field(object, key);
  return value.is_string() ? Text::lowercased(value.get<std::string>()) : std::string();
}

std::optional<Json> parsedBody(const HttpRequest& request) {
  Json body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    return std::nullopt;
  }
  return body;
}

std::string htmlEscaped(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '&':
        escaped += "&amp;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// A fresh random token of 43 base64url characters.
std::string randomToken() {
  return MacSignInRequest::make("x").verifier;
}

std::string newUuid() {
  return Text::lowercased(Uuid::random().string());
}

// Cents as a decimal amount ("12.50").
std::string amountOf(std::int64_t cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return text;
}

// An answer choosing `chosen` among `options` with most of the probability.
Json choice(const std::string& chosen, const std::set<std::string>& options) {
  Json probabilities = Json::object();
  const double rest = options.size() > 1 ? 0.1 / static_cast<double>(options.size() - 1) : 0.0;
  for (const std::string& option : options) {
    probabilities[option] = option == chosen ? (options.size() > 1 ? 0.9 : 1.0) : rest;
  }
  return Json{{"type", "choice"}, {"choice", chosen}, {"probabilities", probabilities}, {"confidence", 0.9}};
}

std::string firstPresent(const std::set<std::string>& options, std::initializer_list<std::string> wanted) {
  for (const std::string& option : wanted) {
    if (options.contains(option)) {
      return option;
    }
  }
  return options.empty() ? std::string() : *options.begin();
}

Json initialState() {
  return Json{{"sessions", Json::object()},    {"timer", nullptr},           {"entries", Json::array()},
              {"idempotency", Json::object()}, {"episodes", Json::object()}, {"icons", Json::object()}};
}

}  // namespace

DevService::DevService(Options options) : options_(std::move(options)), state_(initialState()) {
  if (options_.statePath && AtomicFile::isRegularFile(*options_.statePath)) {
    Json loaded;
    try {
      loaded = Json::parse(AtomicFile::readFile(*options_.statePath, maximumStateBytes));
    } catch (const std::exception&) {
      throw std::runtime_error("The state file " + options_.statePath->string() + " cannot be read.");
    }
    if (!loaded.is_object()) {
      throw std::runtime_error("The state file " + options_.statePath->string() + " is not a service state.");
    }
    const Json defaults = initialState();
    for (const auto& [key, value] : defaults.items()) {
      // The running timer is an object or null; everything else keeps its kind.
      if (!loaded.contains(key) || (key != "timer" && loaded[key].type() != value.type()) ||
          (key == "timer" && !loaded[key].is_object() && !loaded[key].is_null())) {
        loaded[key] = value;
      }
    }
    state_ = std::move(loaded);
  }
}

DevService::~DevService() {
  finishStreams();
}

void DevService::finishStreams() {
  std::lock_guard lock(mutex_);
  for (const auto& stream : streams_) {
    stream->finish();
  }
  streams_.clear();
}

ServiceReply DevService::handle(const HttpRequest& request) {
  const ServiceTarget target = ServiceTarget::of(request.url);
  return route(request, target);
}

bool DevService::signedInLocked(const HttpRequest& request) const {
  const std::optional<std::string> cookie = request.value("Cookie");
  return cookie && state_["sessions"].contains(*cookie);
}

ServiceReply DevService::route(const HttpRequest& request, const ServiceTarget& target) {
  const std::string& path = target.path;
  const std::string& method = request.method;
  if (method == "GET" && path == "/auth/mac") {
    return options_.approveAtOnce ? approve(target) : authorizePage(target);
  }
  if (method == "GET" && path == "/auth/mac/approve") {
    return approve(target);
  }
  if (method == "POST" && path == "/api/internal/mac/exchange") {
    return exchange(request);
  }
  if (method == "GET" && (path == "/app" || path.rfind("/app/", 0) == 0)) {
    return webAppPage();
  }
  {
    std::lock_guard lock(mutex_);
    if (!signedInLocked(request)) {
      return ServiceReply::error(401, "AUTHENTICATION_REQUIRED");
    }
  }
  if (method == "POST" && path == "/api/auth/sign-out") {
    return signOut(*request.value("Cookie"));
  }
  if (method == "GET" && path == "/api/internal/account") {
    const Json user = {{"id", userID}, {"name", userName}, {"email", userEmail}};
    return ServiceReply::json(200, Json{{"user", user}}.dump());
  }
  if (method == "GET" && path == "/api/internal/workspaces") {
    Json list = Json::array();
    for (const Workspace& workspace : workspaces) {
      list.push_back({{"id", workspace.id}, {"name", workspace.name}, {"role", workspace.role}});
    }
    return ServiceReply::json(200, Json{{"workspaces", list}}.dump());
  }
  if (method == "GET" && path == "/api/internal/timer") {
    return activeTimer();
  }
  if (method == "GET" && path == "/api/internal/timer/events") {
    return openEventStream();
  }
  const std::string prefix = "/api/internal/workspaces/";
  if (path.rfind(prefix, 0) == 0) {
    const std::string rest = path.substr(prefix.size());
    const std::size_t slash = rest.find('/');
    if (slash != std::string::npos) {
      return workspaceRoute(request, rest.substr(0, slash), rest.substr(slash + 1), target);
    }
  }
  return ServiceReply::error(404, "NOT_FOUND");
}

ServiceReply DevService::authorizePage(const ServiceTarget& target) const {
  const std::string challenge = target.item("challenge").value_or("");
  const std::string state = target.item("state").value_or("");
  if (!MacSignInRequest::isCode(challenge) || !MacSignInRequest::isCode(state)) {
    return ServiceReply::html(400,
                              "<!doctype html><title>Sign in</title><p>This sign-in link is not valid.</p>");
  }
  std::string form = "<form method=\"get\" action=\"/auth/mac/approve\">";
  for (const char* name : {"challenge", "state", "app"}) {
    if (const std::optional<std::string> value = target.item(name)) {
      form +=
          "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + htmlEscaped(*value) + "\">";
    }
  }
  form += "<button type=\"submit\">Continue</button></form>";
  return ServiceReply::html(200,
                            "<!doctype html><meta charset=\"utf-8\"><title>Sign in to Tallyvane</title>"
                            "<h1>Sign in to Tallyvane</h1><p>Development service. You are signed in as " +
                                htmlEscaped(userName) + " (" + htmlEscaped(userEmail) + ").</p>" + form);
}

ServiceReply DevService::webAppPage() {
  // The web application stands for the real one: a browser here is always the one signed-in user.
  return ServiceReply::html(200,
                            "<!doctype html><meta charset=\"utf-8\"><title>Tallyvane</title>"
                            "<h1>Tallyvane</h1><p>Development service. You are signed in as " +
                                htmlEscaped(userName) + " (" + htmlEscaped(userEmail) +
                                "). This page stands for the web application.</p>");
}

ServiceReply DevService::approve(const ServiceTarget& target) {
  const std::string challenge = target.item("challenge").value_or("");
  const std::string state = target.item("state").value_or("");
  if (!MacSignInRequest::isCode(challenge) || !MacSignInRequest::isCode(state)) {
    return ServiceReply::html(400,
                              "<!doctype html><title>Sign in</title><p>This sign-in link is not valid.</p>");
  }
  const std::string scheme = target.item("app") == "dev" ? std::string(AppIdentity::developmentCallbackScheme)
                                                         : std::string(AppIdentity::releaseCallbackScheme);
  const std::string code = randomToken();
  {
    std::lock_guard lock(mutex_);
    const Date now = options_.clock();
    std::erase_if(codes_, [&](const auto& item) {
      return now - item.second.issuedAt > static_cast<double>(options_.codeLifetime.count());
    });
    codes_[code] = IssuedCode{challenge, now};
  }
  // Both values are base64url text, so the callback URL needs no escaping.
  return ServiceReply::redirect(scheme + "://auth/callback?code=" + code + "&state=" + state);
}

ServiceReply DevService::exchange(const HttpRequest& request) {
  std::optional<Json> body = parsedBody(request);
  if (!body || !(*body)["code"].is_string() || !(*body)["verifier"].is_string()) {
    return ServiceReply::error(400, "INVALID_REQUEST");
  }
  const std::string code = (*body)["code"].get<std::string>();
  MacSignInRequest proof;
  proof.verifier = (*body)["verifier"].get<std::string>();
  std::lock_guard lock(mutex_);
  const auto issued = codes_.find(code);
  if (issued == codes_.end()) {
    return ServiceReply::error(400, "INVALID_CODE");
  }
  // A code is spent by its first use, right or wrong.
  const IssuedCode spent = issued->second;
  codes_.erase(issued);
  if (options_.clock() - spent.issuedAt > static_cast<double>(options_.codeLifetime.count()) ||
      proof.challenge() != spent.challenge) {
    return ServiceReply::error(400, "INVALID_CODE");
  }
  const std::string cookie = "tv_session=" + randomToken();
  state_["sessions"][cookie] = userID;
  saveLocked();
  const Json answer = {{"cookie", cookie}, {"userId", userID}, {"workspaceId", homeWorkspaceID}};
  return ServiceReply::json(200, answer.dump());
}

ServiceReply DevService::signOut(const std::string& cookie) {
  std::lock_guard lock(mutex_);
  state_["sessions"].erase(cookie);
  saveLocked();
  return ServiceReply::json(200, R"({"ok":true})");
}

ServiceReply DevService::workspaceRoute(const HttpRequest& request, const std::string& workspaceID,
                                        const std::string& tail, const ServiceTarget& target) {
  const Workspace* workspace = findWorkspace(workspaceID);
  if (!workspace) {
    return ServiceReply::error(404, "WORKSPACE_NOT_FOUND");
  }
  const std::string& method = request.method;
  const bool tracks = std::string(workspace->role) != "client";
  const std::string key = Text::trimmingWhitespaceAndNewlines(request.value("Idempotency-Key").value_or(""));
  if (method == "GET" && tail == "activity/context") {
    Json list = Json::array();
    for (const Project& project : projects) {
      list.push_back({{"id", project.id}, {"name", project.name}, {"context", project.context}});
    }
    const Json answer = {{"workspace", {{"id", workspace->id}, {"name", workspace->name}}},
                         {"projects", list}};
    return ServiceReply::json(200, answer.dump());
  }
  if (method == "POST" && tail == "activity/classify") {
    return classify(request, workspaceID);
  }
  if (method == "POST" && tail == "activity/summarize") {
    return summarize(request);
  }
  if (method == "POST" && tail == "activity/sync") {
    return sync(request, workspaceID);
  }
  if (method == "POST" && tail == "activity/app-icons") {
    return uploadIcons(request);
  }
  if (method == "GET" && tail == "projects") {
    Json clientList = Json::array();
    for (const Client& client : clients) {
      clientList.push_back({{"id", client.id}, {"name", client.name}});
    }
    Json projectList = Json::array();
    for (const Project& project : projects) {
      projectList.push_back({{"id", project.id},
                             {"clientId", project.clientId},
                             {"name", project.name},
                             {"billingMode", project.billingMode}});
    }
    return ServiceReply::json(200, Json{{"clients", clientList}, {"projects", projectList}}.dump());
  }
  if (method == "GET" && tail == "mobile/summary") {
    return summary(workspaceID);
  }
  if (method == "GET" && tail == "time-entries") {
    return timeEntries(workspaceID, target);
  }
  if (tail.rfind("time-entries/", 0) == 0 && (method == "PATCH" || method == "DELETE")) {
    if (!tracks) {
      return ServiceReply::error(403, "FORBIDDEN");
    }
    return editEntry(workspaceID, tail.substr(13), request);
  }
  if (method == "POST" && tail == "timers/start") {
    if (!tracks) {
      return ServiceReply::error(403, "FORBIDDEN");
    }
    return startTimer(request, workspaceID, key);
  }
  if (method == "POST" && tail.rfind("timers/", 0) == 0 && tail.size() > 12 &&
      tail.compare(tail.size() - 5, 5, "/stop") == 0) {
    return stopTimer(workspaceID, tail.substr(7, tail.size() - 12), key);
  }
  return ServiceReply::error(404, "NOT_FOUND");
}

Json DevService::timerJsonLocked(const Json& timer) const {
  Json shown = timer;
  const std::optional<Date> started = Iso8601::parse(field(timer, "startedAt").get<std::string>());
  const double elapsed = started ? options_.clock() - *started : 0;
  shown["elapsedSeconds"] = static_cast<std::int64_t>(std::max(0.0, std::floor(elapsed)));
  return shown;
}

ServiceReply DevService::activeTimer() {
  std::lock_guard lock(mutex_);
  const Json& timer = state_["timer"];
  return ServiceReply::json(200,
                            Json{{"timer", timer.is_null() ? Json(nullptr) : timerJsonLocked(timer)}}.dump());
}

void DevService::stopRunningLocked() {
  Json& timer = state_["timer"];
  if (timer.is_null()) {
    return;
  }
  Json entry = timer;
  entry["status"] = "completed";
  entry["endedAt"] = Iso8601::format(options_.clock());
  state_["entries"].insert(state_["entries"].begin(), std::move(entry));
  timer = nullptr;
}

ServiceReply DevService::startTimer(const HttpRequest& request, const std::string& workspaceID,
                                    const std::string& key) {
  std::optional<Json> body = parsedBody(request);
  if (key.empty() || !body || !(*body)["projectId"].is_string() || !(*body)["billable"].is_boolean() ||
      (body->contains("note") && !(*body)["note"].is_string())) {
    return ServiceReply::error(400, "INVALID_REQUEST");
  }
  const std::string fingerprint = "start\n" + workspaceID + "\n" + body->dump();
  std::lock_guard lock(mutex_);
  Json& records = state_["idempotency"];
  if (records.contains(key)) {
    if (records[key]["fingerprint"] != fingerprint) {
      return ServiceReply::error(409, "IDEMPOTENCY_CONFLICT");
    }
    return ServiceReply::json(records[key]["status"].get<int>(), records[key]["body"].get<std::string>());
  }
  const Project* project = findProject((*body)["projectId"].get<std::string>());
  if (!project) {
    return ServiceReply::error(404, "PROJECT_NOT_FOUND");
  }
  stopRunningLocked();
  Json timer = {{"id", newUuid()},
                {"workspaceId", workspaceID},
                {"clientId", project->clientId},
                {"clientName", clientName(project->clientId)},
                {"projectId", project->id},
                {"projectName", project->name},
                {"color", project->color},
                {"billable", (*body)["billable"]},
                {"startedAt", Iso8601::format(options_.clock())}};
  if (body->contains("note")) {
    timer["note"] = (*body)["note"];
  }
  state_["timer"] = timer;
  const std::string answer = Json{{"timer", timerJsonLocked(timer)}}.dump();
  records[key] = {{"fingerprint", fingerprint}, {"status", 200}, {"body", answer}};
  changedLocked();
  return ServiceReply::json(200, answer);
}

ServiceReply DevService::stopTimer(const std::string& workspaceID, const std::string& timerID,
                                   const std::string& key) {
  if (key.empty()) {
    return ServiceReply::error(400, "INVALID_REQUEST");
  }
  const std::string fingerprint = "stop\n" + workspaceID + "\n" + Text::lowercased(timerID);
  std::lock_guard lock(mutex_);
  Json& records = state_["idempotency"];
  if (records.contains(key)) {
    if (records[key]["fingerprint"] != fingerprint) {
      return ServiceReply::error(409, "IDEMPOTENCY_CONFLICT");
    }
    return ServiceReply::json(records[key]["status"].get<int>(), records[key]["body"].get<std::string>());
  }
  const Json& timer = state_["timer"];
  if (timer.is_null() ||
      Text::lowercased(field(timer, "id").get<std::string>()) != Text::lowercased(timerID) ||
      field(timer, "workspaceId") != workspaceID) {
    return ServiceReply::error(404, "TIMER_NOT_FOUND");
  }
  const std::string answer = Json{{"stoppedTimerId", field(timer, "id")}}.dump();
  stopRunningLocked();
  records[key] = {{"fingerprint", fingerprint}, {"status", 200}, {"body", answer}};
  changedLocked();
  return ServiceReply::json(200, answer);
}

ServiceReply DevService::timeEntries(const std::string& workspaceID, const ServiceTarget& target) const {
  std::size_t limit = 50;
  std::size_t offset = 0;
  try {
    if (const std::optional<std::string> asked = target.item("limit")) {
      limit = std::clamp<std::size_t>(std::stoul(*asked), 1, maximumPageSize);
    }
    if (const std::optional<std::string> cursor = target.item("cursor")) {
      offset = std::stoul(*cursor);
    }
  } catch (const std::exception&) {
    return ServiceReply::error(400, "INVALID_REQUEST");
  }
  std::lock_guard lock(mutex_);
  std::vector<Json> mine;
  for (const Json& entry : state_["entries"]) {
    if (field(entry, "workspaceId") == workspaceID) {
      Json shown = entry;
      shown.erase("workspaceId");
      mine.push_back(std::move(shown));
    }
  }
  Json page = Json::array();
  for (std::size_t i = offset; i < mine.size() && page.size() < limit; ++i) {
    page.push_back(mine[i]);
  }
  const std::size_t next = offset + page.size();
  const Json cursor = next < mine.size() ? Json(std::to_string(next)) : Json(nullptr);
  return ServiceReply::json(200, Json{{"entries", page}, {"nextCursor", cursor}}.dump());
}

ServiceReply DevService::editEntry(const std::string& workspaceID, const std::string& entryID,
                                   const HttpRequest& request) {
  std::optional<Date> start;
  std::optional<Date> end;
  if (request.method == "PATCH") {
    std::optional<Json> body = parsedBody(request);
    if (!body || !(*body)["startedAt"].is_string() || !(*body)["endedAt"].is_string()) {
      return ServiceReply::error(400, "INVALID_REQUEST");
    }
    start = Iso8601::parse((*body)["startedAt"].get<std::string>());
    end = Iso8601::parse((*body)["endedAt"].get<std::string>());
    if (!start || !end) {
      return ServiceReply::error(400, "INVALID_REQUEST");
    }
    if (!(*end > *start)) {
      return ServiceReply::error(400, "INVALID_INTERVAL");
    }
  }
  const std::string wanted = Text::lowercased(entryID);
  const auto named = [&](const Json& item) {
    return field(item, "workspaceId") == workspaceID && lowercasedField(item, "id") == wanted;
  };
  std::lock_guard lock(mutex_);
  const Date now = options_.clock();
  // The running timer is an entry that is not completed yet.
  if (!state_["timer"].is_null() && named(state_["timer"])) {
    return ServiceReply::error(409, "ENTRY_NOT_COMPLETED");
  }
  Json* found = nullptr;
  for (Json& entry : state_["entries"]) {
    if (named(entry) && field(entry, "status") != "voided") {
      found = &entry;
    }
  }
  if (!found) {
    return ServiceReply::error(404, "ENTRY_NOT_FOUND");
  }
  Json& entry = *found;
  if (entry["status"] != "completed") {
    return ServiceReply::error(409, "ENTRY_NOT_COMPLETED");
  }
  if (start) {
    if (*end > now) {
      return ServiceReply::error(422, "FUTURE_INTERVAL");
    }
    if (overlapsLocked(workspaceID, wanted, *start, *end, now)) {
      return ServiceReply::error(409, "TIME_OVERLAP");
    }
    entry["startedAt"] = Iso8601::format(*start);
    entry["endedAt"] = Iso8601::format(*end);
  } else {
    entry["status"] = "voided";
  }
  const std::string answer = Json{{"entryId", entry["id"]}, {"status", entry["status"]}}.dump();
  changedLocked();
  return ServiceReply::json(200, answer);
}

bool DevService::overlapsLocked(const std::string& workspaceID, const std::string& entryID, Date start,
                                Date end, Date now) const {
  const auto overlaps = [&](const Json& item, Date itemEnd) {
    const std::optional<Date> itemStart = dateField(item, "startedAt");
    return itemStart && *itemStart < end && itemEnd > start;
  };
  for (const Json& other : state_["entries"]) {
    if (field(other, "workspaceId") != workspaceID || field(other, "status") == "voided" ||
        lowercasedField(other, "id") == entryID) {
      continue;
    }
    const std::optional<Date> otherEnd = dateField(other, "endedAt");
    if (otherEnd && overlaps(other, *otherEnd)) {
      return true;
    }
  }
  const Json& timer = state_["timer"];
  return !timer.is_null() && field(timer, "workspaceId") == workspaceID && overlaps(timer, now);
}

ServiceReply DevService::summary(const std::string& workspaceID) {
  std::lock_guard lock(mutex_);
  const Date now = options_.clock();
  // Days are counted in UTC here; the development service keeps no calendar of its own.
  const double dayStart = std::floor(now.secondsSinceReferenceDate() / 86400) * 86400;
  double tracked = 0;
  double billable = 0;
  const auto count = [&](const Json& item, Date end) {
    const std::optional<Date> started = Iso8601::parse(field(item, "startedAt").get<std::string>());
    if (!started) {
      return;
    }
    const double seconds = std::max(
        0.0, end.secondsSinceReferenceDate() - std::max(started->secondsSinceReferenceDate(), dayStart));
    tracked += seconds;
    if (field(item, "billable") == true) {
      billable += seconds;
    }
  };
  for (const Json& entry : state_["entries"]) {
    if (field(entry, "workspaceId") == workspaceID && field(entry, "status") == "completed") {
      if (const std::optional<Date> ended = Iso8601::parse(field(entry, "endedAt").get<std::string>());
          ended && ended->secondsSinceReferenceDate() > dayStart) {
        count(entry, *ended);
      }
    }
  }
  Json answer;
  const Json& timer = state_["timer"];
  const bool running = !timer.is_null() && field(timer, "workspaceId") == workspaceID;
  if (running) {
    count(timer, now);
  }
  const auto cents = static_cast<std::int64_t>(std::floor(tracked * payRateCents / 3600));
  answer["trackedSeconds"] = static_cast<std::int64_t>(std::floor(tracked));
  answer["earnings"] = Json::array({{{"currency", "EUR"}, {"amount", amountOf(cents)}}});
  answer["billableValue"] =
      Json::array({{{"currency", "EUR"},
                    {"centSeconds",
                     std::to_string(static_cast<std::int64_t>(std::floor(billable)) * billableRateCents)}}});
  Json timers = Json::array();
  if (running) {
    Json rate = {{"currency", "EUR"}, {"payRateCents", payRateCents}};
    if (field(timer, "billable") == true) {
      rate["billableRateCents"] = billableRateCents;
    }
    timers.push_back(rate);
  }
  answer["live"] = {{"serverNow", Iso8601::format(now)},
                    {"dayEnd", Iso8601::format(Date(dayStart + 86400))},
                    {"timers", timers}};
  return ServiceReply::json(200, answer.dump());
}

ServiceReply DevService::openEventStream() {
  ServiceReply reply;
  reply.response.status = 200;
  reply.response.headerFields = {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}};
  reply.stream = std::make_shared<ServiceEventFeed>();
  reply.stream->push("event: ready\ndata: {}\n\n");
  std::lock_guard lock(mutex_);
  std::erase_if(streams_, [](const auto& stream) { return stream->isClosed(); });
  streams_.push_back(reply.stream);
  return reply;
}

void DevService::changedLocked() {
  while (state_["idempotency"].size() > keptIdempotencyKeys) {
    state_["idempotency"].erase(state_["idempotency"].begin());
  }
  for (const auto& stream : streams_) {
    stream->push("event: change\ndata: {}\n\n");
  }
  saveLocked();
}

ServiceReply DevService::classify(const HttpRequest& request, const std::string& workspaceID) const {
  std::optional<Json> body = parsedBody(request);
  if (!body || !(*body)["application"].is_string() || !(*body)["windowTitle"].is_string() ||
      !(*body)["screenText"].is_string() || (*body)["application"].get<std::string>().empty()) {
    return ServiceReply::error(400, "INVALID_REQUEST");
  }
  Observation observation;
  observation.application = (*body)["application"].get<std::string>();
  observation.windowTitle = (*body)["windowTitle"].get<std::string>();
  observation.text = (*body)["screenText"].get<std::string>();
  std::vector<WorkProject> workProjects;
  Json projectList = Json::array();
  for (const Project& project : projects) {
    workProjects.push_back(WorkProject{project.id, project.name, project.context});
    projectList.push_back({{"id", project.id}, {"name", project.name}, {"context", project.context}});
  }
  // The same questions the application rebuilds to check the answer.
  const QelRequest questions(observation, workProjects);
  const std::string evidence =
      Text::lowercased(observation.application + "\n" + observation.windowTitle + "\n" + observation.text);
  std::string category = "unknown";
  for (const KeywordRule& rule : keywordRules) {
    if (evidence.find(rule.keyword) != std::string::npos) {
      category = rule.category;
      break;
    }
  }
  std::string project = "none";
  for (const Project& candidate : projects) {
    if (evidence.find(Text::lowercased(candidate.name)) != std::string::npos) {
      project = candidate.id;
      break;
    }
  }
  Json answers = Json::object();
  for (const auto& [key, question] : questions.questions) {
    std::set<std::string> options;
    for (const auto& [option, definition] : question.criteria) {
      options.insert(option);
    }
    std::string chosen;
    if (key == "category") {
      chosen = firstPresent(options, {category, "unknown"});
    } else if (key == "context") {
      chosen = firstPresent(options, {category == "personal" ? "personal" : "work", "uncertain"});
    } else if (key == "project") {
      chosen = firstPresent(options, {project, "none"});
    } else {
      chosen = firstPresent(options, {"none"});
    }
    answers[key] = choice(chosen, options);
  }
  (void)workspaceID;
  const Json answer = {
      {"projects", projectList},
      {"model", "dev-classifier-1"},
      {"answers", answers},
      {"usage",
       {{"input_tokens", static_cast<std::int64_t>(request.body.size() / 4)}, {"output_tokens", 24}}},
  };
  return ServiceReply::json(200, answer.dump());
}

ServiceReply DevService::summarize(const HttpRequest& request) const {
  std::optional<Json> body = parsedBody(request);
  if (!body || !(*body)["episodeId"].is_string() || !(*body)["revision"].is_string() ||
      !(*body)["samples"].is_array() || (*body)["samples"].empty()) {
    return ServiceReply::error(400, "INVALID_REQUEST");
  }
  std::map<std::string, std::size_t> applications;
  Json referenced = Json::array();
  std::set<std::string> seen;
  for (const Json& sample : (*body)["samples"]) {
    if (!sample.is_object() || !field(sample, "id").is_string() ||
        !field(sample, "application").is_string()) {
      return ServiceReply::error(400, "INVALID_REQUEST");
    }
    ++applications[field(sample, "application").get<std::string>()];
    if (referenced.size() < 3 && seen.insert(field(sample, "id").get<std::string>()).second) {
      referenced.push_back(field(sample, "id"));
    }
  }
  const auto top = std::max_element(applications.begin(), applications.end(),
                                    [](const auto& a, const auto& b) { return a.second < b.second; });
  const std::string application = ScreenText::bounded(top->first, 80);
  const std::size_t sampleCount = (*body)["samples"].size();
  const Json answer = {
      {"episodeId", (*body)["episodeId"]},
      {"revision", (*body)["revision"]},
      {"title", "Worked in " + application},
      {"summary", "Used " + application + " in " + std::to_string(sampleCount) + " of " +
                      std::to_string(sampleCount) + " samples across " + std::to_string(applications.size()) +
                      (applications.size() == 1 ? " application." : " applications.")},
      {"model", "dev-summarizer-1"},
      {"promptVersion", std::string(ActivitySummaryRequest::promptVersion)},
      {"usage", {{"inputTokens", static_cast<std::int64_t>(request.body.size() / 4)}, {"outputTokens", 40}}},
      {"referencedObservationIds", referenced},
  };
  return ServiceReply::json(200, answer.dump());
}

ServiceReply DevService::sync(const HttpRequest& request, const std::string& workspaceID) {
  std::optional<Json> body = parsedBody(request);
  if (!body || !(*body)["episodes"].is_array() || !(*body)["deletedEpisodeIds"].is_array()) {
    return ServiceReply::error(400, "INVALID_REQUEST");
  }
  std::lock_guard lock(mutex_);
  Json& episodes = state_["episodes"];
  std::set<std::string> missing;
  for (const Json& episode : (*body)["episodes"]) {
    if (!episode.is_object() || !field(episode, "episodeId").is_string()) {
      return ServiceReply::error(400, "INVALID_REQUEST");
    }
    episodes[workspaceID + "/" + Text::lowercased(field(episode, "episodeId").get<std::string>())] = episode;
    if (field(episode, "applicationIds").is_array()) {
      for (const Json& identifier : field(episode, "applicationIds")) {
        if (identifier.is_string() && !state_["icons"].contains(identifier.get<std::string>())) {
          missing.insert(identifier.get<std::string>());
        }
      }
    }
  }
  for (const Json& deleted : (*body)["deletedEpisodeIds"]) {
    if (deleted.is_string()) {
      episodes.erase(workspaceID + "/" + Text::lowercased(deleted.get<std::string>()));
    }
  }
  saveLocked();
  const Json answer = {{"accepted", (*body)["episodes"].size()},
                       {"deleted", (*body)["deletedEpisodeIds"].size()},
                       {"missingApplicationIcons", Json(missing)}};
  return ServiceReply::json(200, answer.dump());
}

ServiceReply DevService::uploadIcons(const HttpRequest& request) {
  std::optional<Json> body = parsedBody(request);
  if (!body || !(*body)["icons"].is_array()) {
    return ServiceReply::error(400, "INVALID_REQUEST");
  }
  std::lock_guard lock(mutex_);
  std::int64_t saved = 0;
  for (const Json& icon : (*body)["icons"]) {
    if (icon.is_object() && field(icon, "bundleId").is_string() && field(icon, "png").is_string() &&
        !field(icon, "png").get<std::string>().empty()) {
      state_["icons"][field(icon, "bundleId").get<std::string>()] =
          field(icon, "png").get<std::string>().size();
      ++saved;
    }
  }
  saveLocked();
  return ServiceReply::json(200, Json{{"saved", saved}}.dump());
}

void DevService::saveLocked() const {
  if (!options_.statePath) {
    return;
  }
  try {
    AtomicFile::write(*options_.statePath, state_.dump(2));
  } catch (const FileError& error) {
    std::fprintf(stderr, "could not save the state: %s\n", error.what());
  }
}

}  // namespace tallyvane
