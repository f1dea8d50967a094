#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/StrictJson.h"
#include "support/LoopbackServer.h"

namespace tallyvane {

// The timer side of the service on a loopback server: the active timer, idempotent starts and
// stops, recent time entries, clients and projects, today's summary and the timer event stream.
// Requests without the expected cookie get 401 with the service's error envelope. Thread-safe:
// the server answers on its own threads.
class FakeTimerService {
 public:
  // How the event stream writes its lines.
  struct StreamStyle {
    std::string lineEnd = "\n";  // "\n", "\r\n" or "\r"
    // Ends each chunk between a CR and its LF (only with "\r\n").
    bool splitCarriageReturns = false;
    // The body ends after this many events, "ready" included.
    std::optional<std::size_t> closeAfterEvents;
  };

  FakeTimerService(LoopbackServer& server, std::string cookie, std::string workspaceID);
  // Stops the server, whose routes call into this object.
  ~FakeTimerService();
  FakeTimerService(const FakeTimerService&) = delete;
  FakeTimerService& operator=(const FakeTimerService&) = delete;

  // The timer object that "api/internal/timer" reports, or none.
  void setActiveTimer(std::optional<Json> timer);
  std::optional<Json> activeTimer() const;
  // The time entries the "time-entries" route lists on one page, newest first, cut to the asked limit.
  void setTimeEntries(Json entries);
  void setChoices(Json clients, Json projects);
  void setSummary(Json summary);
  // Started timers leave out "workspaceId", as an older service does.
  void setOmitsWorkspaceOfStartedTimers(bool omits);

  // Starts and stops that changed the timer (replays excluded).
  std::size_t performedMutations() const;

  // Event stream. By default a connection gets "ready" and then one "change" per start or stop.
  void setStreamStyle(StreamStyle style);
  // The next connection gets `status` with an error envelope instead of the stream.
  void refuseNextStream(int status);
  // Writes a keep-alive comment, or any raw text, to every open stream.
  void sendKeepAlive();
  void sendRaw(const std::string& text);
  void sendChange();
  // Ends every open stream's body properly.
  void finishStreams();
  // Waits until the open streams' clients have all gone; false when `timeout` passed first.
  bool waitUntilStreamsClosed(std::chrono::milliseconds timeout);

  // "event: <name>", "data: {}" and an empty line, each ended by `lineEnd`.
  static std::string event(const std::string& name, const std::string& lineEnd = "\n");

 private:
  struct Stream {
    std::shared_ptr<LoopbackFeed> feed;
    std::size_t events = 0;
  };
  struct Recorded {
    std::string fingerprint;
    LoopbackReply reply;
  };

  bool signedIn(const LoopbackRequest& request) const;
  LoopbackReply start(const LoopbackRequest& request);
  LoopbackReply stop(const LoopbackRequest& request);
  LoopbackReply openStream();
  // With the lock held.
  void registerStopRouteLocked(const std::string& timerID);
  void pushEventLocked(Stream& stream, const std::string& name);
  void broadcastLocked(const std::string& name);
  // A replay for a known key with the same request, a conflict for another request, else nothing.
  std::optional<LoopbackReply> replayLocked(const std::string& key, const std::string& fingerprint) const;

  LoopbackServer& server_;
  const std::string cookie_;
  const std::string workspaceID_;

  mutable std::mutex mutex_;
  std::optional<Json> active_;
  Json entries_ = Json::array();
  Json clients_ = Json::array();
  Json projects_ = Json::array();
  Json summary_ = Json{{"trackedSeconds", 0}, {"earnings", Json::array()}};
  bool omitWorkspace_ = false;
  std::map<std::string, Recorded> idempotency_;
  std::size_t mutations_ = 0;
  std::size_t nextTimer_ = 1;
  StreamStyle style_;
  std::optional<int> refuseNext_;
  std::vector<Stream> streams_;
};

}  // namespace tallyvane
