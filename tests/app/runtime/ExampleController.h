#pragma once

#include <QObject>

#include "app/runtime/Pools.h"
#include "app/runtime/TaskScope.h"

namespace tallyvane::testing {

// The shape every controller follows, small enough to copy:
//  - it lives on the main thread and publishes state as a Q_PROPERTY whose NOTIFY fires on every
//    assignment;
//  - its asynchronous work runs as tasks of its own TaskScope, so destroying the controller
//    destroys every task frame with it;
//  - blocking calls run on a pool through runBlocking and come back to the main thread;
//  - every result is checked against an epoch after the await: work started before the owner
//    moved on (a reset, a sign-out, a workspace switch) is dropped.
class ExampleController : public QObject {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  // `readCount` is the blocking call (a core call in a real controller).
  ExampleController(rt::Executor& executor, rt::Pools pools, std::function<int(std::stop_token)> readCount);

  int count() const { return count_; }

  // Starts a refresh unless one runs.
  void refresh();
  // Forgets the state: results of refreshes started before are dropped.
  void reset();
  // A loop: refresh, then wait 15 s of continuous time, until the controller dies.
  void startPolling();

 Q_SIGNALS:
  void countChanged();

 private:
  rt::Task<> refreshOnce();

  rt::Pools pools_;
  std::function<int(std::stop_token)> readCount_;
  int count_ = 0;
  int epoch_ = 0;
  rt::TaskHandle refreshing_;
  rt::TaskScope tasks_;  // last: destroyed first, before the state its tasks use
};

}  // namespace tallyvane::testing
