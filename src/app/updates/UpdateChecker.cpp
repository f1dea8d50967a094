#include "app/updates/UpdateChecker.h"

#include <QPointer>
#include <exception>
#include <utility>

#include "app/runtime/RunBlocking.h"
#include "app/runtime/Sleep.h"
#include "app/updates/AppcastReader.h"
#include "foundation/Cancelled.h"
#include "foundation/NetworkError.h"
#include "net/HttpTransportError.h"
#include "updates/AppUpdateConfiguration.h"
#include "updates/UpdateError.h"
#include "updates/UpdatePackage.h"

namespace tallyvane {
namespace {

// The feed's text, refused when it is not a 200 answer or longer than the limit.
std::string readFeed(const std::shared_ptr<const QelTransport>& transport, const std::string& feed,
                     std::stop_token stop) {
  HttpRequest request;
  request.url = feed;
  request.timeout = 30;
  request.headers.push_back({"Accept", "application/rss+xml, application/xml"});
  HttpResponse response;
  try {
    response = transport->send(request, stop);
  } catch (const NetworkError&) {
    throw UpdateError(UpdateError::Kind::feedUnavailable);
  } catch (const HttpTransportError&) {
    throw UpdateError(UpdateError::Kind::feedUnavailable);
  }
  if (response.status != 200)
    throw UpdateError(UpdateError::Kind::feedUnavailable);
  if (response.body.size() > UpdateChecker::maximumFeedBytes)
    throw UpdateError(UpdateError::Kind::feedInvalid);
  return std::move(response.body);
}

std::filesystem::path fetchPackageFile(const std::shared_ptr<const QelTransport>& transport,
                                       const UpdateItem& item, const std::string& publicKey,
                                       bool feedIsLoopback, const std::filesystem::path& folder,
                                       const UpdatePackage::Progress& progress, std::stop_token stop) {
  return UpdatePackage::fetch(*transport, item, publicKey, feedIsLoopback, folder, progress, std::move(stop));
}

std::string sentenceOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const UserFacingError& failure) {
    return failure.userText();
  } catch (...) {
    return UpdateError::sentence(UpdateError::Kind::feedUnavailable);
  }
}

}  // namespace

UpdateChecker::UpdateChecker(Settings settings, Services services, UpdateDriverDelegate& delegate,
                             QObject* parent)
    : UpdateController(parent),
      settings_(std::move(settings)),
      services_(std::move(services)),
      delegate_(delegate),
      tasks_(*services_.executor) {}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::start() {
  mainThread_.check();
  if (started_)
    return;
  started_ = true;
  publishCanCheck();
  tasks_.spawn([this]() -> rt::Task<> { co_await scheduledChecks(); });
}

bool UpdateChecker::canCheckForUpdates() const {
  mainThread_.check();
  return started_ && session_.phase != UpdateSession::Phase::checking &&
         session_.phase != UpdateSession::Phase::downloading;
}

void UpdateChecker::checkForUpdates() {
  mainThread_.check();
  if (!started_)
    return;
  if (session_.phase == UpdateSession::Phase::available && session_.item) {
    // A pending update (a gentle reminder) or one on screen: show it.
    present(*session_.item);
    return;
  }
  if (session_.phase != UpdateSession::Phase::idle && shown_) {
    Q_EMIT windowRequested();
    return;
  }
  work_.cancel();
  ++epoch_;
  shown_ = true;
  UpdateSession checking;
  checking.phase = UpdateSession::Phase::checking;
  setSession(std::move(checking));
  Q_EMIT windowRequested();
  work_ = tasks_.spawn([this]() -> rt::Task<> { co_await check(true); });
}

rt::Task<> UpdateChecker::scheduledChecks() {
  while (true) {
    // A session on screen is the user's; the next scheduled check waits for its turn.
    if (!shown_ && work_.done()) {
      work_ = tasks_.spawn([this]() -> rt::Task<> { co_await check(false); });
      co_await work_.finished();
    }
    co_await rt::sleep(rt::Clock::continuous, settings_.interval);
  }
}

rt::Task<> UpdateChecker::check(bool userInitiated) {
  const int epoch = epoch_;
  std::optional<UpdateItem> found;
  std::exception_ptr failure;
  try {
    auto read = rt::runBlocking(*services_.network, readFeed, services_.transport, settings_.feed);
    const std::string feed = co_await std::move(read);
    found = UpdateItem::newest(AppcastReader::read(feed), settings_.system, settings_.architecture,
                               settings_.currentBuild, settings_.currentVersion);
  } catch (const Cancelled&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (epoch != epoch_)
    co_return;

  if (!found) {
    if (!userInitiated) {
      // A scheduled check that finds nothing (or fails) says nothing; the cycle ends.
      finishSession();
      co_return;
    }
    UpdateSession result;
    result.phase = failure ? UpdateSession::Phase::failed : UpdateSession::Phase::upToDate;
    if (failure)
      result.error = sentenceOf(failure);
    setSession(std::move(result));
    co_return;
  }

  if (userInitiated) {
    delegate_.willShowUpdate(*found, true);
    present(*found);
    co_return;
  }
  const bool immediateFocus = services_.applicationIsActive && services_.applicationIsActive();
  if (!delegate_.supportsGentleScheduledUpdateReminders() ||
      delegate_.shouldShowScheduledUpdate(*found, immediateFocus)) {
    delegate_.willShowUpdate(*found, true);
    present(*found);
    co_return;
  }
  // Left to the application: the session waits, unseen, until the user asks for it.
  delegate_.willShowUpdate(*found, false);
  UpdateSession pending;
  pending.phase = UpdateSession::Phase::available;
  pending.item = std::move(found);
  setSession(std::move(pending));
}

void UpdateChecker::present(const UpdateItem& item) {
  shown_ = true;
  UpdateSession available;
  available.phase = UpdateSession::Phase::available;
  available.item = item;
  setSession(std::move(available));
  Q_EMIT windowRequested();
  delegate_.didReceiveUserAttention(item);
}

void UpdateChecker::download() {
  mainThread_.check();
  if (session_.phase != UpdateSession::Phase::available || !session_.item)
    return;
  work_.cancel();
  ++epoch_;
  UpdateSession downloading = session_;
  downloading.phase = UpdateSession::Phase::downloading;
  downloading.received = 0;
  setSession(downloading);
  work_ = tasks_.spawn([this, item = *downloading.item]() -> rt::Task<> { co_await fetchPackage(item); });
}

rt::Task<> UpdateChecker::fetchPackage(UpdateItem item) {
  const int epoch = epoch_;
  const bool feedIsLoopback = AppUpdateConfiguration::isLoopbackURL(settings_.feed);
  // Progress arrives on the pool's thread and is handed to the main thread by the executor.
  rt::Executor* executor = services_.executor;
  QPointer<UpdateChecker> self(this);
  const UpdatePackage::Progress progress = [executor, self, epoch](std::uint64_t received, std::uint64_t) {
    executor->post([self, epoch, received] {
      if (!self || self->epoch_ != epoch || self->session_.phase != UpdateSession::Phase::downloading)
        return;
      UpdateSession moved = self->session_;
      moved.received = received;
      self->setSession(std::move(moved));
    });
  };
  UpdateSession result;
  result.item = item;
  try {
    auto fetch = rt::runBlocking(*services_.network, fetchPackageFile, services_.transport, item,
                                 settings_.publicKey, feedIsLoopback, settings_.downloadFolder, progress);
    result.package = co_await std::move(fetch);
    result.phase = UpdateSession::Phase::ready;
    result.received = item.packageLength;
  } catch (const Cancelled&) {
    throw;
  } catch (...) {
    result.phase = UpdateSession::Phase::failed;
    result.error = sentenceOf(std::current_exception());
  }
  if (epoch != epoch_)
    co_return;
  setSession(std::move(result));
}

void UpdateChecker::install() {
  mainThread_.check();
  if (session_.phase != UpdateSession::Phase::ready || installer_.isOpening())
    return;
  UpdateSession opening = session_;
  opening.installer = UpdateSession::Installer::opening;
  setSession(std::move(opening));
  // Starting the opener says nothing about whether anything opened the package: its own answer does.
  const int epoch = epoch_;
  installer_.open(session_.package, [this, epoch](bool opened) {
    if (epoch != epoch_ || session_.phase != UpdateSession::Phase::ready)
      return;
    UpdateSession answered = session_;
    answered.installer = opened ? UpdateSession::Installer::opened : UpdateSession::Installer::unavailable;
    setSession(std::move(answered));
  });
}

void UpdateChecker::showInFolder() {
  mainThread_.check();
  if (session_.phase != UpdateSession::Phase::ready || folderOpener_.isOpening())
    return;
  UpdateSession opening = session_;
  opening.folder = UpdateSession::Installer::opening;
  setSession(std::move(opening));
  // As with the package, only the opener's answer says whether a file manager took the folder.
  const int epoch = epoch_;
  folderOpener_.open(session_.package.parent_path(), [this, epoch](bool opened) {
    if (epoch != epoch_ || session_.phase != UpdateSession::Phase::ready)
      return;
    UpdateSession answered = session_;
    answered.folder = opened ? UpdateSession::Installer::opened : UpdateSession::Installer::unavailable;
    setSession(std::move(answered));
  });
}

void UpdateChecker::dismiss() {
  mainThread_.check();
  if (session_.phase == UpdateSession::Phase::idle && !shown_)
    return;
  work_.cancel();
  ++epoch_;
  shown_ = false;
  finishSession();
}

void UpdateChecker::finishSession() {
  delegate_.willFinishUpdateSession();
  setSession(UpdateSession{});
}

void UpdateChecker::setSession(UpdateSession session) {
  session_ = std::move(session);
  Q_EMIT sessionChanged();
  publishCanCheck();
}

void UpdateChecker::publishCanCheck() {
  const bool canCheck = canCheckForUpdates();
  if (canCheck == lastCanCheck_)
    return;
  lastCanCheck_ = canCheck;
  Q_EMIT canCheckForUpdatesChanged(canCheck);
}

}  // namespace tallyvane
