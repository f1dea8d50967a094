#pragma once

#include <memory>

#include "app/runtime/BlockingPool.h"
#include "app/runtime/ManualExecutor.h"
#include "app/shell/ApplicationServices.h"
#include "support/FakeTransport.h"
#include "support/InMemoryCredentialStore.h"
#include "support/TemporaryFolder.h"
#include "support/app/FakeDesktop.h"
#include "support/app/FakeNetworkMonitor.h"
#include "support/app/FakeSystemEvents.h"
#include "support/app/InMemoryPreferences.h"

namespace tallyvane::testing {

// The services main.cpp builds, made of fakes: nothing runs on the main thread unless the test
// runs the executor, the service is a transport the test answers at a loopback origin, and the
// data lives in a temporary folder. No desktop: the screen counts as unreadable.
struct FakeApplicationServices {
  ApplicationServices services() {
    ApplicationServices made;
    made.executor = &executor;
    made.pools.network = &network;
    made.pools.lowPriority = &network;
    made.pools.makeSerial = [] { return std::make_shared<rt::SerialExecutor>("store"); };
    made.preferences = &preferences;
    made.systemEvents = &events;
    made.network = &path;
    made.credentials = &credentials;
    made.loginItem = &loginItem;
    made.urlOpener = &opener;
    made.makeTransport = [this] { return transport; };
    made.arguments = {"--server", "http://127.0.0.1:8123"};
    made.dataRoot = folder.path();
    return made;
  }

  rt::ManualExecutor executor;
  rt::ThreadPool network{"network", 1};
  TemporaryFolder folder;
  InMemoryPreferences preferences;
  FakeSystemEvents events;
  FakeNetworkMonitor path;
  InMemoryCredentialStore credentials;
  FakeLoginItem loginItem;
  FakeUrlOpener opener;
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
};

}  // namespace tallyvane::testing
