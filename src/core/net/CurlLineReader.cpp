#include "net/CurlLineReader.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/HttpTransportError.h"
#include "net/LineSplitter.h"

namespace tallyvane {

void CurlLineReader::run() {
  LineSplitter splitter;
  std::vector<std::string> lines;
  const CURLcode result = transfer.run(
      [&](HttpResponse response) {
        std::lock_guard lock(mutex);
        head = std::move(response);
        headArrived.notify_all();
      },
      [&](std::string_view chunk) {
        lines.clear();
        splitter.feed(chunk, lines);
        for (auto& line : lines) {
          channel->yield(std::move(line));
        }
        return !channel->consumerStopped();
      });

  std::exception_ptr failure = transfer.callbackFailure();
  if (!failure && result != CURLE_OK) {
    failure = CurlTransfer::failureFor(result, transfer.stopRequested() || transfer.stoppedByHandler());
  }
  std::unique_lock lock(mutex);
  if (!head) {
    headFailure =
        failure ? failure : std::make_exception_ptr(HttpTransportError(HttpTransportError::Kind::notHttp));
    headArrived.notify_all();
    return;
  }
  lock.unlock();
  if (failure) {
    channel->fail(failure);
    return;
  }
  try {
    if (auto last = splitter.finish()) {
      channel->yield(std::move(*last));
    }
    channel->finish();
  } catch (...) {
    channel->fail(std::current_exception());
  }
}

}  // namespace tallyvane
