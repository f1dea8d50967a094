#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/autotrack/ApplicationIconLocator.h"
#include "app/runtime/Pools.h"
#include "app/runtime/Task.h"
#include "app/runtime/TaskScope.h"
#include "app/runtime/ThreadChecker.h"
#include "service/TallyvaneClient.h"
#include "service/TallyvaneSession.h"

namespace tallyvane {

// Gives the service the icons it lacks, each application at most once while one account's
// collection is open. Owned by the Auto Track controller; main thread only.
//
//   // after an accepted sync, with the version the sync captured:
//   icons_.uploadIcons(receipt.missingApplicationIcons(), client_, session, workspaceID,
//                      [this, version] { return !shuttingDown_ && connectionVersion_ == version; });
//   icons_.collectionOpened();   // selectCollection: offer everything afresh
//   icons_.cancel();             // stopCollection, shutdown
//
// Each upload runs as its own task that first waits for the previous one, so uploads go out one
// after another in the order they were started. It renders the icons on the low-priority pool,
// cuts them into batches and sends them one at a time on the network pool, checking before each
// batch that it was not cancelled and that `shouldGoOn` still holds. A failed batch is dropped and
// the next one sent; nothing is reported or retried, and the identifiers stay offered.
//
// Declare it after the state its `shouldGoOn` callbacks read: destroying it destroys its tasks.
class ApplicationIconUploader {
 public:
  ApplicationIconUploader(rt::Executor& executor, rt::Pools pools, ApplicationIconLocator locator);
  ApplicationIconUploader(const ApplicationIconUploader&) = delete;
  ApplicationIconUploader& operator=(const ApplicationIconUploader&) = delete;

  // Takes the identifiers not offered yet (each once, in order) and, when there are any, starts an
  // upload of them; returns at once.
  void uploadIcons(const std::vector<std::string>& bundleIds, const TallyvaneClient& client,
                   const TallyvaneSession& session, const std::string& workspaceID,
                   std::function<bool()> shouldGoOn);

  // A collection was opened: every identifier may be offered again. A running upload goes on.
  void collectionOpened();
  // Cancels the latest upload and the earlier ones it would wait for.
  void cancel();

  const std::set<std::string>& offeredIcons() const { return offeredIcons_; }
  // The most recently started upload; empty before the first.
  const rt::TaskHandle& iconUpload() const { return iconUpload_; }

 private:
  // Where every member is called: the thread that calls first (the main thread).
  [[no_unique_address]] rt::ThreadChecker mainThread_;
  rt::Pools pools_;
  ApplicationIconLocator locator_;
  std::set<std::string> offeredIcons_;
  rt::TaskHandle iconUpload_;
  rt::TaskScope tasks_;
};

}  // namespace tallyvane
