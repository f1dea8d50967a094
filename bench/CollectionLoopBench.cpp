// The Auto Track collection loop over 24 simulated hours: 5,760 ticks, 15 s apart on virtual time,
// each closing the open observation and storing a new capture of a fake front window in a real
// store folder. Reports the process's resident memory after hour 1 and after hour 24 (they should
// match: nothing the loop keeps grows with time) and the CPU time of all threads per tick.

#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "activity/TallyvaneAPIError.h"
#include "app/autotrack/ActivityController.h"
#include "app/runtime/BlockingPool.h"
#include "app/runtime/ManualExecutor.h"
#include "app/system/Announcer.h"
#include "app/system/LoginItem.h"
#include "app/system/Preferences.h"
#include "app/system/UrlOpener.h"
#include "support/app/ActivityControllerAccess.h"

namespace tallyvane {
namespace {

using namespace std::chrono_literals;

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
  std::optional<std::string> readItem(const ItemKey& key) override {
    const auto found = items_.find(key.account);
    return found == items_.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  void writeItem(const ItemKey& key, const std::string& secret) override { items_[key.account] = secret; }
  void deleteItem(const ItemKey& key) override { items_.erase(key.account); }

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

double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& value) {
    return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// An editor window's worth of recognised text, about 2 kB.
std::string screenText() {
  std::string text;
  for (int line = 0; line < 40; ++line)
    text += "line " + std::to_string(line) + ": return value of the query in the buffer\n";
  return text;
}

void BM_CollectionLoopDay(benchmark::State& state) {
  const std::string origin = "http://127.0.0.1:9";
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("tallyvane-collection-bench-" + std::to_string(getpid()));
  const std::string text = screenText();
  for (auto _ : state) {
    std::filesystem::remove_all(root);
    rt::ManualExecutor executor;
    rt::ThreadPool network("network", 1);
    MemoryPreferences preferences;
    MemoryCredentials credentials;
    NoLoginItem loginItem;
    NoUrlOpener opener;
    NoAnnouncer announcer;
    credentials.saveSession(TallyvaneSession{"tv_session=bench", "user-bench"}, origin);
    preferences.setString("workspaceID." + origin, "ws-bench");

    ActivityControllerDependencies deps;
    deps.preferences = &preferences;
    deps.credentials = &credentials;
    deps.loginItem = &loginItem;
    deps.urlOpener = &opener;
    deps.announcer = &announcer;
    deps.screenAccessPreflight = [] { return true; };
    deps.executor = &executor;
    deps.pools.network = &network;
    deps.pools.lowPriority = &network;
    deps.pools.makeSerial = [] { return std::make_shared<rt::SerialExecutor>("store"); };
    deps.dataRoot = root;
    deps.arguments = {"--server", origin};
    deps.makeTransport = [] { return std::make_shared<const OfflineTransport>(); };
    deps.makeTimers = [](const TallyvaneClient&) { return std::make_unique<NoTimers>(); };
    deps.sessionIsAvailable = [] { return true; };
    deps.frontmostIdentity = [] { return std::string("org.example.editor"); };
    deps.secureInputIsOn = [] { return false; };
    deps.inputQuery = [](std::int32_t, std::uint32_t) { return 3.0; };
    deps.captureScreen = [&text](bool) -> rt::Task<CapturedScreen> {
      co_return CapturedScreen{"Editor", "org.example.editor", "main.cpp", text, std::nullopt};
    };

    auto controller = std::make_unique<ActivityController>(std::move(deps));
    ActivityControllerAccess::makeReady(*controller);
    controller->start();
    const auto settle = [&] {
      executor.runUntil([&] {
        return executor.postedCount() == 0 && !ActivityControllerAccess::tickInFlight(*controller);
      });
    };
    settle();

    constexpr int ticksPerHour = 240;
    const double cpuStart = cpuSeconds();
    double hourOne = 0;
    for (int tick = 1; tick <= 24 * ticksPerHour; ++tick) {
      executor.advance(ActivityController::tickInterval);
      settle();
      if (tick == ticksPerHour)
        hourOne = residentMiB();
    }
    const double cpu = cpuSeconds() - cpuStart;
    state.counters["rss_hour1_MiB"] = hourOne;
    state.counters["rss_hour24_MiB"] = residentMiB();
    state.counters["cpu_s"] = cpu;
    state.counters["cpu_us_per_tick"] = cpu * 1e6 / (24.0 * ticksPerHour);
    controller.reset();
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_CollectionLoopDay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tallyvane

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
