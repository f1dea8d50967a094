// What a capture hands on: a window whose title and text hold secrets written as setting names,
// read by the real capture over a hand-set desktop, stored by the controller, and classified by
// the fake service in process. Neither the store nor the service sees the secrets.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../capture/CaptureFakes.h"
#include "ClassificationFixture.h"
#include "CollectionFixture.h"
#include "app/capture/ScreenCapture.h"
#include "app/capture/ScreenCaptureDesktop.h"
#include "support/FakeActivityService.h"

namespace tallyvane::testing {
namespace {

using namespace std::chrono_literals;

class RedactedCaptureTest : public CollectionTest {
 protected:
  FakePlatform platform;
  FakeSecureInput secureInput;
  FakeRecognizer recognizer;
  rt::ThreadPool capturePool{"capture", 1};
  ScreenCapture screenCapture{platform, secureInput, recognizer,         events,
                              executor, capturePool, [] { return true; }};
  ScreenCaptureDesktop screenDesktop{screenCapture, platform, secureInput,
                                     [](std::int32_t, std::uint32_t) { return 1.0; }};
  std::shared_ptr<FakeActivityService> service = std::make_shared<FakeActivityService>("ws-a");

  // Connected to "ws-a", set up and collecting through the real capture; the first tick ended.
  void startCollecting() {
    credentials.saveSession(ada, origin);
    storeWorkspaceKey("ws-a");
    ActivityControllerDependencies deps = dependencies();
    deps.desktop = &screenDesktop;
    deps.pools.capture = &capturePool;
    controller = std::make_unique<ActivityController>(std::move(deps));
    settleRestore();
    ActivityControllerAccess::makeReady(*controller);
    controller->start();
    settleTick();
    settleTasks();
  }

  std::vector<Json> classifyBodies() const {
    std::vector<Json> bodies;
    for (const HttpRequest& request : transport->requests()) {
      if (request.url == origin + service->path(FakeActivityService::Route::classify))
        bodies.push_back(Json::parse(request.body));
    }
    return bodies;
  }
};

TEST_F(RedactedCaptureTest, ASecretWrittenAsASettingNameIsNeitherStoredNorSentForClassification) {
  platform.title = "DB_PASSWORD=hunter2hunter2 .env - editor";
  recognizer.boxes = {{0.8, 0.1, "AWS_SECRET_ACCESS_KEY=wJalrXUtnFEMIK7MDENGbPxRfiCYEXAMPLEKEY"},
                      {0.2, 0.1, "deploy.env"}};
  // Sign-in and context reads take the routes; the classification goes to the fake service.
  routeService();
  FakeActivityService::Defaults answers;
  answers.classifyAnswer = classifyAnswer(Json::array()).dump();
  service->setDefaults(answers);
  transport->serve(service);

  startCollecting();
  const auto& open = ActivityControllerAccess::pendingObservation(*controller);
  ASSERT_TRUE(open) << controller->status();
  const Uuid id = open->id;
  // The next tick closes the observation, stores it and has it classified.
  executor.advance(15s);
  settleTick();
  settleTasks();
  settle([this] { return !classifyBodies().empty(); });

  const Observation stored = store->ActivityStore::withScreenText({id}).at(0);
  EXPECT_EQ(stored.windowTitle, "DB_[redacted credential] .env - editor");
  EXPECT_EQ(stored.text, "AWS_[redacted credential]\ndeploy.env");
  const std::vector<Json> bodies = classifyBodies();
  ASSERT_EQ(bodies.size(), 1U);
  EXPECT_EQ(bodies[0].at("windowTitle").get<std::string>(), "DB_[redacted credential] .env - editor");
  EXPECT_EQ(bodies[0].at("screenText").get<std::string>(), "AWS_[redacted credential]\ndeploy.env");
  for (const HttpRequest& request : transport->requests()) {
    EXPECT_EQ(request.body.find("hunter2"), std::string::npos) << request.url;
    EXPECT_EQ(request.body.find("wJalrXUtnFEMI"), std::string::npos) << request.url;
  }
  // Nor does any file the store wrote.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
    if (!entry.is_regular_file())
      continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find("wJalrXUtnFEMI"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace tallyvane::testing
