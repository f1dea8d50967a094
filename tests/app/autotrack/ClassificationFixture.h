#pragma once

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "AutoTrackFixture.h"
#include "foundation/NetworkError.h"

namespace tallyvane::testing {

// The real store of an account folder that logs the calls the workers make and can be told to fail
// a read.
class RecordingStore final : public ActivityStore {
 public:
  using ActivityStore::ActivityStore;

  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<bool> legacyFlags() const {
    std::lock_guard lock(mutex_);
    return legacy_;
  }
  std::atomic<bool> failReads = false;

  ObservationList observations() override {
    note("observations");
    if (failReads)
      throw std::runtime_error("disk gone");
    return ActivityStore::observations();
  }
  void reclassifyReview() override {
    note("reclassifyReview");
    ActivityStore::reclassifyReview();
  }
  void retryFailedClassifications() override {
    note("retryFailedClassifications");
    ActivityStore::retryFailedClassifications();
  }
  void markPrivate(const Uuid& id) override {
    note("markPrivate");
    ActivityStore::markPrivate(id);
  }
  void retryDeferredEpisodesAfterConnection(Date now, bool includeLegacy) override {
    {
      std::lock_guard lock(mutex_);
      legacy_.push_back(includeLegacy);
    }
    note("retryDeferredEpisodesAfterConnection");
    ActivityStore::retryDeferredEpisodesAfterConnection(now, includeLegacy);
  }

  std::size_t count(const std::string& call) const {
    const std::vector<std::string> all = calls();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), call));
  }

 private:
  void note(const std::string& call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<bool> legacy_;
};

inline const std::vector<std::string> categoryKeys = {
    "development", "design",   "writing",        "research", "communication",
    "meetings",    "planning", "administration", "sales",    "marketing",
    "support",     "training", "review",         "personal", "unknown"};

inline Json choiceAnswer(const std::string& chosen, const std::vector<std::string>& options) {
  Json probabilities = Json::object();
  for (const std::string& option : options)
    probabilities[option] = option == chosen ? 1.0 : 0.0;
  return Json{{"type", "choice"}, {"choice", chosen}, {"probabilities", probabilities}, {"confidence", 0.9}};
}

// The service's classification answer: the workspace's projects and an AI answer.
inline Json classifyAnswer(const Json& projects, const std::string& sensitive = "none") {
  std::vector<std::string> projectOptions = {"none"};
  for (const Json& project : projects)
    projectOptions.push_back(project.value("id", ""));
  return Json{
      {"projects", projects},
      {"model", "m1"},
      {"answers",
       {{"category", choiceAnswer("development", categoryKeys)},
        {"context", choiceAnswer("work", {"work", "personal", "uncertain"})},
        {"project", choiceAnswer("none", projectOptions)},
        {"sensitive", choiceAnswer(sensitive, {"none", "adult"})}}},
      {"usage", {{"input_tokens", 120}, {"output_tokens", 7}}},
  };
}

// A controller connected to "ws-a" from the stored sign-in, on a recording store, with the start-up
// context refresh done.
class ClassificationTest : public AutoTrackTest {
 protected:
  void SetUp() override {
    routeService();
    routeClassify(alphaProjects());
    credentials.saveSession(ada, origin);
    storeWorkspaceKey("ws-a");
    ActivityControllerDependencies deps = dependencies();
    deps.makeStore = [this](const std::filesystem::path& root) {
      auto made = std::make_shared<RecordingStore>(root);
      store = made.get();
      return made;
    };
    controller = std::make_unique<ActivityController>(std::move(deps));
    settle([this] { return contextReads() == 1 && idle(); });
    // Work the start-up set going in the background (retries, refreshes) settles before a test
    // starts, so the test's own passes are the only ones.
    settleTasks();
  }

  static Json alphaProjects() {
    return Json::array({Json{{"id", "p-ws-a"}, {"name", "Project alpha"}, {"context", ""}}});
  }
  static std::string classifyPath() { return "/api/internal/workspaces/ws-a/activity/classify"; }
  void routeClassify(const Json& projects, const std::string& sensitive = "none") {
    transport->route("POST", classifyPath(),
                     FakeTransport::response(200, classifyAnswer(projects, sensitive).dump()));
  }
  void refuseClassify(int status, const std::string& code, std::vector<HttpHeaderField> headers = {}) {
    transport->route(
        "POST", classifyPath(),
        FakeTransport::response(status, Json{{"error", {{"code", code}, {"message", "no"}}}}.dump(),
                                std::move(headers)));
  }
  void routeContextWith(const std::string& name, const Json& projects) {
    transport->route(
        "GET", contextPath("ws-a"),
        FakeTransport::response(
            200, Json{{"workspace", {{"id", "ws-a"}, {"name", name}}}, {"projects", projects}}.dump()));
  }

  ClassificationWorker& classifier() const { return ActivityControllerAccess::classifier(*controller); }
  ActivityContextRefresh& contextRefresh() const {
    return ActivityControllerAccess::contextRefresh(*controller);
  }
  bool idle() const { return !classifier().running() && !contextRefresh().running(); }
  std::size_t classifyRequests() const { return requestsTo("POST", classifyPath()).size(); }
  std::size_t contextReads() const { return requestsTo("GET", contextPath("ws-a")).size(); }
  std::size_t workspaceReads() const { return requestsTo("GET", "/api/internal/workspaces").size(); }
  Date now() const { return rt::wallDate(executor); }

  // Saves an observation that awaits classification, `age` seconds before now.
  Observation capture(double age, const std::string& text = "Quarterly report draft") {
    Observation observation = Observation::make(now() - age - 10, now() - age, "Editor", "org.example.editor",
                                                "Report", text, std::nullopt, TrackingDisposition::review);
    store->save(observation);
    return observation;
  }
  // The whole record: the store's list keeps only the resident form of a classification.
  Observation stored(const Uuid& id) const {
    for (Observation& observation : store->ActivityStore::withScreenText({id}))
      return observation;
    throw std::logic_error("no such observation");
  }
  // Runs one classification pass to its end.
  void classify() {
    settle([this] { return idle(); });
    ActivityControllerAccess::classifyPending(*controller);
    settle([this] { return idle(); });
  }
  // Lets the context refresh fall due and runs it to its end.
  void refreshContext() {
    executor.setWallTime(executor.now(rt::Clock::wall) +
                         std::chrono::seconds(static_cast<std::int64_t>(
                             std::max(0.0, contextRefresh().schedule().nextAttempt() - now()) + 1)));
    ActivityControllerAccess::refreshContextIfNeeded(*controller, false);
    settle([this] { return idle(); });
  }

  RecordingStore* store = nullptr;
};

}  // namespace tallyvane::testing
