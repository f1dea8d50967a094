#pragma once

#include <filesystem>
#include <memory>

#include "app/runtime/Executor.h"
#include "app/runtime/Pools.h"
#include "app/updates/AppUpdater.h"
#include "net/QelTransport.h"

namespace tallyvane {

class UpdateChecker;
class WindowRouter;

// The application's update wrapper over its own checker, made from this build's compiled-in
// information, and the update window that the checker brings forward. Main thread only.
class ApplicationUpdates {
 public:
  struct Services {
    rt::Executor* executor = nullptr;
    rt::BlockingPool* network = nullptr;
    std::shared_ptr<const QelTransport> transport;
    // Where packages are downloaded (the user's cache folder).
    std::filesystem::path downloadFolder;
  };

  explicit ApplicationUpdates(Services services);
  ~ApplicationUpdates();

  AppUpdater& updater() { return *updater_; }
  // Registers the update window with `router`; the checker opens it there.
  void registerWindow(WindowRouter& router);

 private:
  Services services_;
  UpdateChecker* checker_ = nullptr;
  std::unique_ptr<AppUpdater> updater_;
};

}  // namespace tallyvane
