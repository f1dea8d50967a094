#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fakeservice/ServiceHandler.h"
#include "foundation/Date.h"
#include "foundation/StrictJson.h"

namespace tallyvane {

// A whole development service in memory: browser sign-in, account and workspaces, timers and time
// entries with their event stream, and the Auto Track calls, answering in the formats the
// application reads. Classification and summaries are computed from the request by fixed rules,
// so the same evidence always gets the same answer. Thread-safe.
class DevService : public ServiceHandler {
 public:
  struct Options {
    // The authorize page redirects at once instead of showing its "Continue" button.
    bool approveAtOnce = false;
    // Where the state is kept between runs (written atomically after every change); none keeps it
    // in memory only.
    std::optional<std::filesystem::path> statePath;
    // How long an issued sign-in code may be redeemed.
    std::chrono::seconds codeLifetime{300};
    std::function<Date()> clock = [] { return Date::now(); };
  };

  static constexpr const char* userID = "dev-user-1";
  static constexpr const char* userName = "Dev User";
  static constexpr const char* userEmail = "dev@example.com";
  // The workspace a sign-in lands in.
  static constexpr const char* homeWorkspaceID = "ws-studio-2";

  // Throws std::runtime_error when the state file exists but cannot be read.
  explicit DevService(Options options);
  ~DevService() override;
  DevService(const DevService&) = delete;
  DevService& operator=(const DevService&) = delete;

  ServiceReply handle(const HttpRequest& request) override;

  // Ends every open event stream (before the host stops).
  void finishStreams();

 private:
  struct IssuedCode {
    std::string challenge;
    Date issuedAt;
  };
  struct Context {
    const HttpRequest& request;
    const ServiceTarget& target;
    Json body;
  };

  ServiceReply route(const HttpRequest& request, const ServiceTarget& target);
  ServiceReply authorizePage(const ServiceTarget& target) const;
  ServiceReply approve(const ServiceTarget& target);
  ServiceReply exchange(const HttpRequest& request);
  ServiceReply signOut(const std::string& cookie);
  static ServiceReply webAppPage();
  ServiceReply workspaceRoute(const HttpRequest& request, const std::string& workspaceID,
                              const std::string& tail, const ServiceTarget& target);

  ServiceReply activeTimer();
  ServiceReply startTimer(const HttpRequest& request, const std::string& workspaceID, const std::string& key);
  ServiceReply stopTimer(const std::string& workspaceID, const std::string& timerID, const std::string& key);
  ServiceReply timeEntries(const std::string& workspaceID, const ServiceTarget& target) const;
  ServiceReply editEntry(const std::string& workspaceID, const std::string& entryID,
                         const HttpRequest& request);
  ServiceReply summary(const std::string& workspaceID);
  ServiceReply openEventStream();
  ServiceReply classify(const HttpRequest& request, const std::string& workspaceID) const;
  ServiceReply summarize(const HttpRequest& request) const;
  ServiceReply sync(const HttpRequest& request, const std::string& workspaceID);
  ServiceReply uploadIcons(const HttpRequest& request);

  // With the lock held.
  bool signedInLocked(const HttpRequest& request) const;
  Json timerJsonLocked(const Json& timer) const;
  // Whether another live entry of the workspace, or its running timer (until `now`), shares time
  // with [start, end]; touching edges do not.
  bool overlapsLocked(const std::string& workspaceID, const std::string& entryID, Date start, Date end,
                      Date now) const;
  void stopRunningLocked();
  void changedLocked();
  void saveLocked() const;

  Options options_;
  mutable std::mutex mutex_;
  std::map<std::string, IssuedCode> codes_;
  // Sessions, the running timer, entries, idempotency records, synced episodes and icons.
  Json state_;
  std::vector<std::shared_ptr<ServiceEventFeed>> streams_;
};

}  // namespace tallyvane
