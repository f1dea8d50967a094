#pragma once

// An Auto Track controller on virtual time with everything outside it faked: the service is out of
// reach (every call fails at once), the sign-in is restored from memory and the timer controller
// does nothing. Shared by the controller benchmarks, with the process's resident memory and CPU time.

#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "activity/TallyvaneAPIError.h"
#include "app/autotrack/ActivityController.h"
#include "app/runtime/BlockingPool.h"
#include "app/runtime/ManualExecutor.h"
#include "app/system/Announcer.h"
#include "app/system/LoginItem.h"
#include "app/system/PreferenceKeys.h"
#include "app/system/Preferences.h"
#include "app/system/UrlOpener.h"
#include "support/app/FakeCaptureDesktop.h"

namespace tallyvane::bench {

class MemoryPreferences final : public Preferences {
 public:
  std::optional<bool> boolValue(std::string_view key) const override {
    const auto found = bools_.find(std::string(key));
    return found == bools_.end() ? std::nullopt : std::optional<bool>(found->second);
  }
  std::optional<std::string> stringValue(std::string_view key) const override {
    const auto found = strings_.find(std::string(key));
    return found == strings_.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  std::optional<std::string> dataValue(std::string_view key) const override { return stringValue(key); }
  void setBool(std::string_view key, bool value) override { bools_[std::string(key)] = value; }
  void setString(std::string_view key, std::string_view value) override {
    strings_[std::string(key)] = std::string(value);
  }
  void setData(std::string_view key, std::string_view bytes) override { setString(key, bytes); }
  void remove(std::string_view key) override {
    bools_.erase(std::string(key));
    strings_.erase(std::string(key));
  }

 private:
  std::map<std::string, bool> bools_;
  std::map<std::string, std::string> strings_;
};

class MemoryCredentials final : public TallyvaneCredentialStore {
 public:
  std::optional<std::string> readItem(const ItemKey& key, std::stop_token) override {
    const auto found = items_.find(key.account);
    return found == items_.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  void writeItem(const ItemKey& key, const std::string& secret, std::stop_token) override {
    items_[key.account] = secret;
  }
  void deleteItem(const ItemKey& key, std::stop_token) override { items_.erase(key.account); }

 private:
  std::map<std::string, std::string> items_;
};

class NoLoginItem final : public LoginItem {
 public:
  Status status() const override { return Status::notRegistered; }
  void registerItem() override {}
  void unregisterItem() override {}
};

class NoUrlOpener final : public UrlOpener {
 public:
  bool open(const QUrl&) override { return false; }
};

class NoAnnouncer final : public Announcer {
 public:
  void announce(const std::string&) override {}
};

// The service is out of reach: every call fails at once.
class OfflineTransport final : public QelTransport {
 public:
  HttpResponse send(const HttpRequest&, std::stop_token) const override {
    throw TallyvaneAPIError::unavailable();
  }
};

class NoTimers final : public TimerControl {
 public:
  void setWorkspaces(const std::vector<TallyvaneWorkspaceChoice>&) override {}
  void connectSession(const TallyvaneSession&, const std::string&) override {}
  void disconnectSession() override {}
  std::optional<RunningTimer> timer() const override { return std::nullopt; }
  Date clock() const override { return Date(800'000'000); }
  std::optional<Date> timerStart() const override { return std::nullopt; }
  void observe(std::function<void()>, std::function<void(bool)>) override {}
  rt::Task<> refresh(bool, bool) override { co_return; }
};

inline double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

inline double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& value) {
    return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Seconds of CPU time this thread has used (the main thread's share of a turn).
inline double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The services of one offline controller; `dependencies()` hands them over with a session of
// "user-bench" in workspace "ws-bench" ready to be restored.
class OfflineAutoTrack {
 public:
  static constexpr const char* origin = "http://127.0.0.1:9";

  explicit OfflineAutoTrack(std::filesystem::path root) : root_(std::move(root)) {
    credentials_.saveSession(TallyvaneSession{"tv_session=bench", "user-bench"}, origin);
    preferences_.setString(std::string("workspaceID.") + origin, "ws-bench");
    // The user let Auto Track read the screen.
    preferences_.setBool(PreferenceKeys::screenAccessGranted, true);
  }

  ActivityControllerDependencies dependencies() {
    ActivityControllerDependencies deps;
    deps.preferences = &preferences_;
    deps.credentials = &credentials_;
    deps.loginItem = &loginItem_;
    deps.urlOpener = &opener_;
    deps.announcer = &announcer_;
    deps.executor = &executor;
    deps.pools.network = &network_;
    deps.pools.lowPriority = &network_;
    deps.pools.makeSerial = [] { return std::make_shared<rt::SerialExecutor>("store"); };
    deps.dataRoot = root_;
    deps.arguments = {"--server", origin};
    deps.makeTransport = [] { return std::make_shared<const OfflineTransport>(); };
    deps.timers = std::make_unique<NoTimers>();
    deps.desktop = &desktop;
    return deps;
  }

  rt::ManualExecutor executor;
  // Readable, in front, nobody away; a capture finds no window unless a benchmark says.
  testing::FakeCaptureDesktop desktop;

 private:
  std::filesystem::path root_;
  rt::ThreadPool network_{"network", 1};
  MemoryPreferences preferences_;
  MemoryCredentials credentials_;
  NoLoginItem loginItem_;
  NoUrlOpener opener_;
  NoAnnouncer announcer_;
};

}  // namespace tallyvane::bench
