#include "fakeservice/UpdateFeed.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "fakeservice/UpdateSigner.h"

namespace tallyvane {
namespace {

constexpr std::uintmax_t maximumPackageBytes = 512ull * 1024 * 1024;

std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

UpdateFeed::UpdateFeed(ServiceHandler& inner, Options options) : inner_(inner), options_(std::move(options)) {
  std::error_code error;
  const auto size = std::filesystem::file_size(options_.packagePath, error);
  if (error || size > maximumPackageBytes) {
    throw std::runtime_error("cannot serve the update package " + options_.packagePath);
  }
  std::ifstream in(options_.packagePath, std::ios::binary);
  package_.assign(std::istreambuf_iterator<char>(in), {});
  if (!in && !in.eof()) {
    throw std::runtime_error("cannot read the update package " + options_.packagePath);
  }
  signature_ = UpdateSigner::fromPemFile(options_.keyPath).signBase64(package_);
  fileName_ = "tallyvane-activity_" + options_.version + "_" + options_.architecture + ".deb";
}

std::string UpdateFeed::feed(const std::string& origin) const {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<rss version=\"2.0\" xmlns:update=\"https://tallyvane.app/xmlns/update/1\">\n<channel>\n"
         "<title>Tallyvane (development)</title>\n<item>\n<title>Tallyvane " +
         xmlEscaped(options_.version) + "</title>\n<update:version>" + xmlEscaped(options_.build) +
         "</update:version>\n<update:shortVersion>" + xmlEscaped(options_.version) +
         "</update:shortVersion>\n<update:system>" + xmlEscaped(options_.system) +
         "</update:system>\n<update:architecture>" + xmlEscaped(options_.architecture) +
         "</update:architecture>\n<description>" + xmlEscaped(options_.notes) +
         "</description>\n<enclosure url=\"" + xmlEscaped(origin + "/download/linux/" + fileName_) +
         "\" length=\"" + std::to_string(package_.size()) +
         "\" type=\"application/vnd.debian.binary-package\" update:signature=\"" + signature_ +
         "\"/>\n</item>\n</channel>\n</rss>\n";
}

ServiceReply UpdateFeed::handle(const HttpRequest& request) {
  const ServiceTarget target = ServiceTarget::of(request.url);
  ServiceReply reply;
  if (target.path == feedPath) {
    reply.response.status = 200;
    reply.response.headerFields.push_back({"Content-Type", "application/rss+xml"});
    reply.response.body = feed(origin_);
    return reply;
  }
  if (target.path == "/download/linux/" + fileName_) {
    reply.response.status = 200;
    reply.response.headerFields.push_back({"Content-Type", "application/vnd.debian.binary-package"});
    reply.response.body = package_;
    return reply;
  }
  return inner_.handle(request);
}

}  // namespace tallyvane
