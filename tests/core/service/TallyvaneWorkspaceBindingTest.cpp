#include "service/TallyvaneWorkspaceBinding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/LiveQelTransport.h"
#include "support/FakeActivityService.h"

namespace tallyvane {
namespace {

TEST(TallyvaneWorkspaceBindingTest, EveryCallActsForTheBoundSessionAndWorkspace) {
  FakeActivityService service;
  const TallyvaneWorkspaceBinding binding{
      TallyvaneClient(service.origin(), std::make_shared<LiveQelTransport>()),
      TallyvaneSession{"tv_session=abc", "user-1"}, "ws-1"};

  EXPECT_EQ(binding.connect().workspace.id, "ws-1");
  const Observation seen = Observation::make(Date(100), Date(110), "Editor", "org.example.editor", "Notes",
                                             "Hello", std::nullopt, TrackingDisposition::review);
  const ActivitySummaryRequest summaryRequest(
      ActivityEpisode::make(Uuid::random(), {{seen.id, seen.start, seen.end}}, ActivityEpisodeState::queued),
      {seen});
  EXPECT_EQ(binding.summarize(summaryRequest).referencedObservationIDs, std::vector<Uuid>{seen.id});
  EXPECT_NO_THROW(binding.sync({{}, {Uuid()}}));
  const std::uint8_t png[] = {0x89, 'P', 'N', 'G'};
  EXPECT_EQ(binding.uploadApplicationIcons({*ActivityApplicationIcon::make("org.example.app", png)}), 1);

  ASSERT_EQ(service.requests().size(), 4u);
  for (const auto& request : service.requests()) {
    EXPECT_NE(request.path.find("/workspaces/ws-1/activity/"), std::string::npos) << request.path;
    EXPECT_EQ(request.header("Cookie"), "tv_session=abc") << request.path;
  }
}

}  // namespace
}  // namespace tallyvane
