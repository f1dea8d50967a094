#pragma once

#include <string>

#include "fakeservice/ServiceHandler.h"

namespace tallyvane {

// A development update feed served beside the service: "/download/mac/appcast.xml" offers one item
// for this system, whose package ("/download/linux/<file name>") is signed with a development key,
// so "Check for Updates…" can be tried against a build made with that key's public half. Every
// other request goes to `inner`. Thread-safe once made.
class UpdateFeed : public ServiceHandler {
 public:
  struct Options {
    std::string packagePath;  // the package file served
    std::string keyPath;      // the Ed25519 private key (PEM) that signs it
    std::string version;      // shown to users, e.g. "0.1.1"
    std::string build;        // compared with the application's build number
    std::string system = "linux";
    std::string architecture;
    std::string notes = "A development update, served by tallyvane-devservice.";
  };

  static constexpr const char* feedPath = "/download/mac/appcast.xml";

  // Reads and signs the package at once; throws std::runtime_error when the package (at most
  // 512 MiB) or the key cannot be read.
  UpdateFeed(ServiceHandler& inner, Options options);

  // The origin the package's address starts with ("http://127.0.0.1:<port>"); set before serving.
  void setOrigin(std::string origin) { origin_ = std::move(origin); }

  ServiceReply handle(const HttpRequest& request) override;

  // The feed's text for `origin`.
  std::string feed(const std::string& origin) const;

 private:
  ServiceHandler& inner_;
  Options options_;
  std::string package_;
  std::string signature_;
  std::string fileName_;
  std::string origin_;
};

}  // namespace tallyvane
