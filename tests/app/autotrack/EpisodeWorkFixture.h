#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AutoTrackFixture.h"
#include "core/store/StoreTestSupport.h"
#include "foundation/AtomicFile.h"
#include "support/NumberedUuid.h"

namespace tallyvane::testing {

// Connected to workspace "ws-a" with a real store on a scratch folder that a test fills before
// the controller first opens it, and the service's summary and sync answers computed from the
// requests (or scripted per request).
class EpisodeWorkTest : public AutoTrackTest {
 public:
  // A few days before the executor's wall clock, so every seeded episode is due.
  static constexpr double base = 789'000'000;

  static Uuid episodeNumber(int n) { return numberedUuid(n, 0xE0); }
  static Uuid deletionNumber(int n) { return numberedUuid(n, 0xD0); }

  // Observations 1...count of 60 s each, ten minutes apart, each in an episode of its own (classified as
  // work); those numbered in `privateOnes` became private time after their episode was made.
  static void seedEpisodes(const std::filesystem::path& path, int count, ActivityEpisodeState state,
                           const std::set<int>& privateOnes = {}) {
    {
      ActivityStore seeding(path);
      for (int n = 1; n <= count; ++n) {
        const TrackingDisposition disposition =
            privateOnes.contains(n) ? TrackingDisposition::privateActivity : TrackingDisposition::work;
        Observation observation = observationAt(n, base + 600.0 * n, base + 600.0 * n + 60, disposition);
        observation.classification = classificationNamed("m");
        seeding.save(observation);
      }
    }
    makeFolder(path / "episodes");
    for (int n = 1; n <= count; ++n) {
      ActivityEpisode episode = ActivityEpisode::make(
          episodeNumber(n), {{idNumber(n), Date(base + 600.0 * n), Date(base + 600.0 * n + 60)}}, state);
      if (state == ActivityEpisodeState::complete) {
        episode.attempts = 1;
        episode.revision = std::string(64, 'a');
        episode.result = ActivityEpisodeResult{
            "Notes", "Edited notes.", {idNumber(n)}, "m", "activity-summary-v2", 1, 1, Date(base)};
      }
      AtomicFile::write(path / "episodes" / (episode.id.string() + ".json"),
                        StrictJson::dumpCompact(episode.toJson()));
    }
  }
  static void seedDeletions(const std::filesystem::path& path, int count) {
    Json list = Json::array();
    for (int n = 1; n <= count; ++n)
      list.push_back(deletionNumber(n).string());
    AtomicFile::write(path / "episode-deletions.json", StrictJson::dumpCompact(list));
  }
  static void makeFolder(const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
    ::chmod(path.c_str(), 0700);
  }

  static std::string activityPath(const std::string& tail) {
    return "/api/internal/workspaces/ws-a/activity/" + tail;
  }
  static std::string summarizePath() { return activityPath("summarize"); }
  static std::string syncPath() { return activityPath("sync"); }

  // A summary that fits the request it answers.
  static HttpResponse summaryAnswer(const HttpRequest& request) {
    const Json body = StrictJson::parse(request.body);
    Json answer = {
        {"episodeId", body.at("episodeId")},
        {"revision", body.at("revision")},
        {"title", "Reviewed the notes"},
        {"summary", "Read and edited the notes."},
        {"model", "fake-model"},
        {"promptVersion", "activity-summary-v2"},
        {"usage", {{"inputTokens", 120}, {"outputTokens", 30}}},
        {"referencedObservationIds", Json::array({body.at("samples").at(0).at("id")})},
    };
    return FakeTransport::response(200, answer.dump());
  }

  // One sync request as the service saw it.
  struct SyncBatch {
    std::size_t deletions = 0;
    std::size_t items = 0;
    bool operator==(const SyncBatch&) const = default;
  };

  // Sync answers accept what was sent and name `missingIcons(n)` for the n-th batch (from 0).
  void routeSync(std::function<std::vector<std::string>(std::size_t)> missingIcons = nullptr) {
    transport->route("POST", syncPath(), [this, missingIcons](const HttpRequest& request) {
      const Json body = StrictJson::parse(request.body);
      const std::size_t deletions = body.at("deletedEpisodeIds").size();
      const std::size_t items = body.at("episodes").size();
      std::size_t index = 0;
      {
        const std::lock_guard lock(mutex);
        index = batches.size();
        batches.push_back({deletions, items});
      }
      const Json icons = missingIcons ? Json(missingIcons(index)) : Json::array();
      return FakeTransport::response(
          200, Json{{"accepted", items}, {"deleted", deletions}, {"missingApplicationIcons", icons}}.dump());
    });
  }
  std::vector<SyncBatch> sentBatches() {
    const std::lock_guard lock(mutex);
    return batches;
  }

  // Builds the controller with its store seeded by `seed` and connects it to "ws-a".
  void makeConnected(std::function<void(const std::filesystem::path&)> seed) {
    routeService();
    ActivityControllerDependencies deps = dependencies();
    deps.makeStore = [this, seed](const std::filesystem::path& path) {
      makeFolder(path);
      if (seed)
        seed(path);
      store = std::make_shared<ActivityStore>(path);
      return store;
    };
    // No desktop's icons are read in a test.
    deps.iconLocator = ApplicationIconLocator({folder.path() / "no-icons"}, {});
    controller = std::make_unique<ActivityController>(std::move(deps));
    connect(ada, "ws-a");
    ASSERT_TRUE(controller->connected());
  }

  Date now() const { return rt::wallDate(executor); }

  // Runs until both workers have ended.
  void settleWorkers() {
    settle([this] {
      return ActivityControllerAccess::summaryWorker(*controller).done() &&
             ActivityControllerAccess::sync(*controller).running().done();
    });
  }

  ActivityEpisode storedEpisode(int n) {
    for (const ActivityEpisode& episode : store->episodes()) {
      if (episode.id == episodeNumber(n))
        return episode;
    }
    ADD_FAILURE() << "no episode " << n;
    return {};
  }

  std::size_t requestCount(const std::string& path) const { return requestsTo("POST", path).size(); }

  std::shared_ptr<ActivityStore> store;
  std::mutex mutex;
  std::vector<SyncBatch> batches;
};

}  // namespace tallyvane::testing
