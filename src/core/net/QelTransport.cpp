#include "net/QelTransport.h"

#include <utility>

#include "net/LineSplitter.h"

namespace tallyvane {

HttpLines QelTransport::lines(const HttpRequest& request, std::stop_token stop) const {
  HttpResponse response = send(request, stop);
  LineSplitter splitter;
  std::vector<std::string> lines;
  splitter.feed(response.body, lines);
  if (auto last = splitter.finish()) {
    lines.push_back(std::move(*last));
  }
  response.body.clear();
  return HttpLines{std::move(response), LineStream::fromLines(std::move(lines))};
}

HttpResponse QelTransport::receive(const HttpRequest& request, const BodyHandler& onBody,
                                   std::stop_token stop) const {
  HttpResponse response = send(request, stop);
  std::string body = std::move(response.body);
  response.body.clear();
  if (!body.empty()) {
    onBody(body);
  }
  return response;
}

}  // namespace tallyvane
