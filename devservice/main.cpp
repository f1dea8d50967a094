// tallyvane-devservice: a development service on loopback for running the application without the
// real service.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "BuildConfiguration.h"
#include "fakeservice/DevService.h"
#include "fakeservice/FaultInjection.h"
#include "fakeservice/ServiceHost.h"
#include "fakeservice/UpdateFeed.h"

namespace {

constexpr const char* usage =
    "usage: tallyvane-devservice [options]\n"
    "  --address A        listen on A: 127.0.0.1 (default) or ::1\n"
    "  --port N           listen on port N (default: a free port)\n"
    "  --state FILE       keep the state in FILE between runs\n"
    "  --approve          sign in at once, without the \"Continue\" page\n"
    "  --latency MS       wait MS milliseconds before every API answer\n"
    "  --fail-rate R      answer 503 to a share R (0 to 1) of API calls\n"
    "  --fail-401         answer 401 to every signed-in API call\n"
    "  --fail-429 SECONDS answer 429 with Retry-After: SECONDS to every API call\n"
    "  --fail-time-entries CODE\n"
    "                     refuse every change and deletion of a time entry with CODE:\n"
    "                     TIME_OVERLAP, FUTURE_INTERVAL, ENTRY_NOT_COMPLETED, ENTRY_NOT_FOUND\n"
    "                     or ENTRY_CHANGED\n"
    "  --read-only-workspace ID\n"
    "                     answer the timer calls of workspace ID with 403 CLIENT_READ_ONLY, as\n"
    "                     for a user who became a client there (its Auto Track calls still answer)\n"
    "  --update-package FILE serve FILE as an update at /download/mac/appcast.xml, signed with\n"
    "                     --update-key PEM (an Ed25519 private key), offered as version\n"
    "                     --update-version V with build number --update-build B\n";

struct Settings {
  tallyvane::ServiceHost::Options host;
  tallyvane::DevService::Options service;
  tallyvane::FaultInjection::Options faults;
  std::optional<tallyvane::UpdateFeed::Options> update;
};

[[noreturn]] void refuse(const std::string& message) {
  std::cerr << "tallyvane-devservice: " << message << "\n" << usage;
  std::exit(2);
}

long long number(std::string_view option, const std::string& text, long long low, long long high) {
  try {
    std::size_t used = 0;
    const long long value = std::stoll(text, &used);
    if (used == text.size() && value >= low && value <= high) {
      return value;
    }
  } catch (const std::exception&) {
  }
  refuse(std::string(option) + " needs a whole number from " + std::to_string(low) + " to " +
         std::to_string(high) + ".");
}

Settings parse(const std::vector<std::string>& arguments) {
  Settings settings;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) {
        refuse(option + " needs a value.");
      }
      return arguments[++i];
    };
    if (option == "--help" || option == "-h") {
      std::cout << usage;
      std::exit(0);
    } else if (option == "--address") {
      settings.host.address = value();
    } else if (option == "--port") {
      settings.host.port = static_cast<int>(number(option, value(), 1, 65535));
    } else if (option == "--state") {
      settings.service.statePath = value();
    } else if (option == "--approve") {
      settings.service.approveAtOnce = true;
    } else if (option == "--latency") {
      settings.faults.latency = std::chrono::milliseconds(number(option, value(), 0, 600'000));
    } else if (option == "--fail-rate") {
      const std::string& text = value();
      char* end = nullptr;
      const double rate = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0' || !(rate >= 0 && rate <= 1)) {
        refuse("--fail-rate needs a number from 0 to 1.");
      }
      settings.faults.failRate = rate;
    } else if (option == "--fail-401") {
      settings.faults.fail401 = true;
    } else if (option == "--fail-429") {
      settings.faults.fail429Seconds = static_cast<int>(number(option, value(), 0, 86'400));
    } else if (option == "--fail-time-entries") {
      const std::string& code = value();
      if (!tallyvane::FaultInjection::timeEntryErrorStatus(code)) {
        refuse("--fail-time-entries needs one of the time-entry codes.");
      }
      settings.faults.timeEntryError = code;
    } else if (option == "--read-only-workspace") {
      settings.faults.readOnlyWorkspace = value();
    } else if (option == "--update-package" || option == "--update-key" || option == "--update-version" ||
               option == "--update-build") {
      if (!settings.update) {
        settings.update.emplace();
        settings.update->architecture = std::string(tallyvane::BuildConfiguration::packageArchitecture);
      }
      const std::string& text = value();
      if (option == "--update-package") {
        settings.update->packagePath = text;
      } else if (option == "--update-key") {
        settings.update->keyPath = text;
      } else if (option == "--update-version") {
        settings.update->version = text;
      } else {
        settings.update->build = text;
      }
    } else {
      refuse("unknown option " + option + ".");
    }
  }
  if (settings.update && (settings.update->packagePath.empty() || settings.update->keyPath.empty() ||
                          settings.update->version.empty() || settings.update->build.empty())) {
    refuse("an update needs --update-package, --update-key, --update-version and --update-build.");
  }
  if (!tallyvane::ServiceHost::isLoopbackAddress(settings.host.address)) {
    refuse("refusing to listen on " + settings.host.address + ": only 127.0.0.1 or ::1 are allowed.");
  }
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  const Settings settings = parse(std::vector<std::string>(argv + 1, argv + argc));

  // Termination signals are taken by sigwait below, never by a random thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    tallyvane::DevService service(settings.service);
    tallyvane::FaultInjection faulty(service, settings.faults);
    std::mutex logMutex;
    tallyvane::ServiceHost::Options hostOptions = settings.host;
    hostOptions.log = [&logMutex](const std::string& line) {
      std::lock_guard lock(logMutex);
      std::cerr << line << std::endl;
    };
    std::optional<tallyvane::UpdateFeed> updates;
    tallyvane::ServiceHandler* served = &faulty;
    if (settings.update) {
      updates.emplace(faulty, *settings.update);
      served = &*updates;
    }
    tallyvane::ServiceHost host(*served, hostOptions);
    if (updates) {
      updates->setOrigin(host.origin());
    }
    host.start();
    std::cout << "listening on " << host.origin() << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    service.finishStreams();
    host.stop();
  } catch (const std::exception& error) {
    std::cerr << "tallyvane-devservice: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
