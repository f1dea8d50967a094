#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "fakeservice/ServiceHandler.h"

namespace httplib {
class Server;
}

namespace tallyvane {

// Serves a service handler over HTTP on a loopback address only. Streamed answers get a keep-alive
// comment whenever they were silent for `keepAliveInterval`. Every answered request is reported to
// `log` as "METHOD /path STATUS": the query (which can hold a sign-in code or state), headers and
// bodies are never reported.
class ServiceHost {
 public:
  struct Options {
    std::string address = "127.0.0.1";
    int port = 0;  // 0: a free port the system chooses
    std::chrono::milliseconds keepAliveInterval{15'000};
    std::function<void(const std::string&)> log;
  };

  // "127.0.0.1" and "::1" are the only addresses allowed.
  static bool isLoopbackAddress(std::string_view address);

  // Binds at once. Throws std::invalid_argument for an address that is not loopback and
  // std::runtime_error when the port cannot be bound.
  ServiceHost(ServiceHandler& handler, Options options);
  ~ServiceHost();
  ServiceHost(const ServiceHost&) = delete;
  ServiceHost& operator=(const ServiceHost&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" or "http://[::1]:<port>"
  std::string origin() const;

  // Answers on a thread of its own until `stop`.
  void start();
  // Stops answering; open streams end. Also done by the destructor.
  void stop();

 private:
  ServiceHandler& handler_;
  Options options_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::shared_ptr<std::atomic<bool>> stopping_;
};

}  // namespace tallyvane
