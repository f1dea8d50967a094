#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/runtime/Pools.h"
#include "app/runtime/TaskScope.h"
#include "app/runtime/ThreadChecker.h"
#include "app/updates/PackageOpener.h"
#include "app/updates/UpdateController.h"
#include "app/updates/UpdateDriverDelegate.h"
#include "app/updates/UpdateSession.h"
#include "net/QelTransport.h"

namespace tallyvane {

// The application's own update checker. It reads the feed (HTTPS, or HTTP on loopback; at most
// 1 MiB) at start and every 24 hours, offers the newest item for this system and architecture
// that is newer than this build, downloads its package into the cache folder and checks its
// signature with the compiled-in key before anything may open it. "Install" hands the verified
// package to the desktop's opener (its package installer) and says what the opener answered, with
// the command that installs the file where nothing could open it: nothing is replaced in place.
// "Show in Folder" hands the package's folder to the same opener and says so where nothing opened it.
// A scheduled check shows the update window only when the delegate says so (the application is
// active); otherwise it leaves the update to the application to announce. Main thread only.
class UpdateChecker final : public UpdateController {
  Q_OBJECT

 public:
  struct Settings {
    std::string feed;
    // Raw bytes of the Ed25519 public key.
    std::string publicKey;
    std::string currentBuild;
    std::string currentVersion;
    std::string system;
    std::string architecture;
    std::filesystem::path downloadFolder;
    std::chrono::seconds interval{24 * 60 * 60};
  };
  struct Services {
    rt::Executor* executor = nullptr;
    rt::BlockingPool* network = nullptr;
    std::shared_ptr<const QelTransport> transport;
    // Whether the application is active now (one of its windows has the focus).
    std::function<bool()> applicationIsActive;
  };

  // The largest feed read.
  static constexpr std::size_t maximumFeedBytes = 1024 * 1024;

  UpdateChecker(Settings settings, Services services, UpdateDriverDelegate& delegate,
                QObject* parent = nullptr);
  ~UpdateChecker() override;

  void start() override;
  bool canCheckForUpdates() const override;
  void checkForUpdates() override;

  const UpdateSession& session() const { return session_; }
  const std::string& currentVersion() const { return settings_.currentVersion; }

  // The update window's buttons.
  void download();
  void install();
  void showInFolder();
  // Ends the session ("Remind Me Later", "OK", closing the window); work in flight is stopped and
  // an unfinished download removed.
  void dismiss();

 Q_SIGNALS:
  void sessionChanged();
  // The update window should come forward.
  void windowRequested();

 private:
  // Where every member is called: the thread that calls first (the main thread).
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  rt::Task<> scheduledChecks();
  rt::Task<> check(bool userInitiated);
  rt::Task<> fetchPackage(UpdateItem item);
  void setSession(UpdateSession session);
  void present(const UpdateItem& item);
  void finishSession();
  void publishCanCheck();

  Settings settings_;
  Services services_;
  UpdateDriverDelegate& delegate_;
  UpdateSession session_;
  bool started_ = false;
  bool lastCanCheck_ = false;
  // Whether the window shows this session (a gentle reminder is a session nobody sees yet).
  bool shown_ = false;
  int epoch_ = 0;
  rt::TaskHandle work_;
  rt::TaskScope tasks_;
  PackageOpener installer_;
  PackageOpener folderOpener_;
};

}  // namespace tallyvane
