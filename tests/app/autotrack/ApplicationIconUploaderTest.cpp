#include "app/autotrack/ApplicationIconUploader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "IconFixture.h"
#include "app/runtime/ManualExecutor.h"
#include "support/FakeActivityService.h"
#include "support/FakeTransport.h"
#include "support/app/ManualPool.h"

namespace tallyvane {
namespace {

using testing::IconFixture;

// The uploader on a hand-run executor and pools, talking to the in-process fake service.
struct UploadBench {
  IconFixture fixture;
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  std::shared_ptr<FakeActivityService> service = std::make_shared<FakeActivityService>("ws-1");
  TallyvaneClient client{"http://127.0.0.1:4000", transport};
  TallyvaneSession session{"tv_session=abc", "user-1"};
  rt::ManualExecutor executor;
  testing::ManualPool render;
  testing::ManualPool network;
  bool goOn = true;
  ApplicationIconUploader uploader{executor, rt::Pools{&network, nullptr, &render, {}}, fixture.locator()};

  UploadBench() { transport->serve(service); }

  void upload(const std::vector<std::string>& ids) {
    uploader.uploadIcons(ids, client, session, "ws-1", [this] { return goOn; });
  }

  // Runs tasks and pools until nothing is left to do.
  void settle() {
    for (;;) {
      const std::size_t ran = executor.runUntilIdle() + render.runAll() + network.runAll();
      if (ran == 0) {
        return;
      }
    }
  }

  // The identifiers of each upload request, in order.
  std::vector<std::vector<std::string>> uploads() const {
    std::vector<std::vector<std::string>> result;
    for (const HttpRequest& request : transport->requests()) {
      std::vector<std::string> ids;
      const nlohmann::json body = nlohmann::json::parse(request.body);
      for (const auto& icon : body.at("icons")) {
        ids.push_back(icon.at("bundleId").get<std::string>());
      }
      result.push_back(ids);
    }
    return result;
  }
};

using Uploads = std::vector<std::vector<std::string>>;

std::vector<std::string> numberedApplications(IconFixture& fixture, int count) {
  std::vector<std::string> ids;
  for (int n = 0; n < count; ++n) {
    ids.push_back("org.example.App" + std::to_string(n));
    fixture.application(ids.back());
  }
  return ids;
}

TEST(ApplicationIconUploaderTest, ApplicationsWithoutAnEntryAreLeftOut) {
  UploadBench bench;
  bench.fixture.application("org.example.A");
  bench.fixture.application("org.example.C");
  bench.upload({"org.example.A", "org.example.Missing", "org.example.C"});
  bench.settle();
  EXPECT_EQ(bench.uploads(), (Uploads{{"org.example.A", "org.example.C"}}));
  EXPECT_EQ(bench.transport->requests().at(0).url,
            "http://127.0.0.1:4000/api/internal/workspaces/ws-1/activity/app-icons");
}

TEST(ApplicationIconUploaderTest, ThirteenIconsGoOutAsTwelveAndOne) {
  UploadBench bench;
  const std::vector<std::string> ids = numberedApplications(bench.fixture, 13);
  bench.upload(ids);
  bench.settle();
  const Uploads sent = bench.uploads();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], std::vector<std::string>(ids.begin(), ids.begin() + 12));
  EXPECT_EQ(sent[1], std::vector<std::string>{ids.back()});
}

TEST(ApplicationIconUploaderTest, AFailedBatchDoesNotStopTheNext) {
  UploadBench bench;
  const std::vector<std::string> ids = numberedApplications(bench.fixture, 13);
  bench.transport->enqueue(FakeTransport::response(503, R"({"error":{"code":"UNAVAILABLE"}})"));
  bench.upload(ids);
  bench.settle();
  EXPECT_EQ(bench.uploads().size(), 2u);
  EXPECT_TRUE(bench.uploader.iconUpload().done());
  EXPECT_FALSE(bench.uploader.iconUpload().error());
  // Identifiers of the failed batch stay offered: not sent again in this collection.
  bench.upload({ids.front()});
  bench.settle();
  EXPECT_EQ(bench.uploads().size(), 2u);
}

TEST(ApplicationIconUploaderTest, EachApplicationIsOfferedOncePerCollection) {
  UploadBench bench;
  for (const char* id : {"org.example.A", "org.example.B", "org.example.C"}) {
    bench.fixture.application(id);
  }
  bench.upload({"org.example.A", "org.example.B", "org.example.A"});
  bench.upload({"org.example.B", "org.example.C", "org.example.C"});
  bench.upload({"org.example.A"});
  bench.settle();
  EXPECT_EQ(bench.uploads(), (Uploads{{"org.example.A", "org.example.B"}, {"org.example.C"}}));

  bench.uploader.collectionOpened();
  EXPECT_TRUE(bench.uploader.offeredIcons().empty());
  bench.upload({"org.example.A"});
  bench.settle();
  EXPECT_EQ(bench.uploads().back(), std::vector<std::string>{"org.example.A"});
}

TEST(ApplicationIconUploaderTest, AnUploadWaitsForThePreviousOne) {
  UploadBench bench;
  bench.fixture.application("org.example.A");
  bench.fixture.application("org.example.B");
  bench.upload({"org.example.A"});
  bench.upload({"org.example.B"});
  bench.executor.runUntilIdle();
  EXPECT_EQ(bench.render.runAll(), 1u);  // only the first upload renders
  bench.executor.runUntilIdle();
  // The first request is in flight: the second upload has not started rendering.
  EXPECT_EQ(bench.network.queued(), 1u);
  EXPECT_EQ(bench.render.queued(), 0u);
  EXPECT_EQ(bench.network.runAll(), 1u);
  bench.executor.runUntilIdle();
  EXPECT_EQ(bench.render.queued(), 1u);
  bench.settle();
  EXPECT_EQ(bench.uploads(), (Uploads{{"org.example.A"}, {"org.example.B"}}));
}

TEST(ApplicationIconUploaderTest, NothingIsSentOnceTheConnectionMovedOnOrTheUploadWasCancelled) {
  for (const bool cancel : {false, true}) {
    UploadBench bench;
    bench.fixture.application("org.example.A");
    bench.upload({"org.example.A"});
    bench.executor.runUntilIdle();
    ASSERT_EQ(bench.render.queued(), 1u);
    // A workspace switch (or a shutdown) while the icons are rendered.
    if (cancel) {
      bench.uploader.cancel();
    } else {
      bench.goOn = false;
    }
    bench.settle();
    EXPECT_EQ(bench.transport->requestCount(), 0u) << cancel;
    EXPECT_TRUE(bench.uploader.iconUpload().done()) << cancel;
  }
}

}  // namespace
}  // namespace tallyvane
