#include "fakeservice/ServiceHost.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <csignal>
#include <stdexcept>

namespace tallyvane {
namespace {

// httplib records the peer's addresses as if they were request headers.
bool isConnectionPseudoHeader(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

constexpr std::chrono::milliseconds pollInterval{100};
// Workers serving requests; each open event stream holds one.
constexpr std::size_t streamWorkers = 64;

}  // namespace

bool ServiceHost::isLoopbackAddress(std::string_view address) {
  return address == "127.0.0.1" || address == "::1";
}

ServiceHost::ServiceHost(ServiceHandler& handler, Options options)
    : handler_(handler),
      options_(std::move(options)),
      server_(std::make_unique<httplib::Server>()),
      stopping_(std::make_shared<std::atomic<bool>>(false)) {
  if (!isLoopbackAddress(options_.address)) {
    throw std::invalid_argument("The development service listens only on 127.0.0.1 or ::1, not on " +
                                options_.address + ".");
  }
  // A client that leaves mid-body must not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  // Every open event stream holds a worker until a write to it fails, which for a client that
  // quit is the next keep-alive; with the library's few workers, a handful of quick restarts
  // of the application left new requests queued behind the streams of gone clients.
  server_->new_task_queue = [] { return new httplib::ThreadPool(streamWorkers); };
  const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
    HttpRequest incoming;
    incoming.method = request.method;
    incoming.url = request.target.empty() ? request.path : request.target;
    for (const auto& [name, value] : request.headers) {
      if (!isConnectionPseudoHeader(name)) {
        incoming.headers.push_back({name, value});
      }
    }
    incoming.body = request.body;
    ServiceReply reply = handler_.handle(incoming);
    if (options_.log) {
      options_.log(request.method + " " + request.path + " " + std::to_string(reply.response.status));
    }
    response.status = reply.response.status;
    std::string contentType = "text/plain";
    for (const HttpHeaderField& field : reply.response.headerFields) {
      if (field.name == "Content-Type") {
        contentType = field.value;
      } else {
        response.set_header(field.name, field.value);
      }
    }
    if (!reply.stream) {
      response.set_content(reply.response.body, contentType);
      return;
    }
    auto feed = reply.stream;
    auto stopping = stopping_;
    const auto keepAlive = options_.keepAliveInterval;
    auto lastWrite =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    response.set_chunked_content_provider(
        contentType,
        [feed, stopping, keepAlive, lastWrite](std::size_t, httplib::DataSink& sink) {
          const auto write = [&](const std::string& text) {
            if (!sink.write(text.data(), text.size())) {
              feed->close();
              return false;
            }
            *lastWrite = std::chrono::steady_clock::now();
            return true;
          };
          if (*stopping) {
            feed->close();
            return false;
          }
          if (std::optional<std::string> text = feed->next(std::min(pollInterval, keepAlive))) {
            return write(*text);
          }
          if (feed->isDrained()) {
            sink.done();
            return true;
          }
          if (std::chrono::steady_clock::now() - *lastWrite >= keepAlive) {
            return write(": keep-alive\n\n");
          }
          return true;
        },
        [feed](bool) { feed->close(); });
  };
  server_->Get(".*", serve);
  server_->Post(".*", serve);
  server_->Put(".*", serve);
  server_->Patch(".*", serve);
  server_->Delete(".*", serve);
  server_->set_keep_alive_timeout(5);
  // SO_REUSEADDR instead of httplib's SO_REUSEPORT: a restart on the same port binds over the last
  // run's connections still in TIME-WAIT, and a port another service listens on stays refused
  // (with SO_REUSEPORT two services of one user would share it, each answering some requests).
  server_->set_socket_options([](socket_t socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });

  if (options_.port == 0) {
    port_ = server_->bind_to_any_port(options_.address);
  } else if (server_->bind_to_port(options_.address, options_.port)) {
    port_ = options_.port;
  }
  if (port_ <= 0) {
    throw std::runtime_error("Cannot listen on " + options_.address + " port " +
                             std::to_string(options_.port) + ".");
  }
}

ServiceHost::~ServiceHost() {
  stop();
}

std::string ServiceHost::origin() const {
  const std::string host =
      options_.address.find(':') == std::string::npos ? options_.address : "[" + options_.address + "]";
  return "http://" + host + ":" + std::to_string(port_);
}

void ServiceHost::start() {
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_->is_running() && !*stopping_ && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void ServiceHost::stop() {
  if (stopping_->exchange(true)) {
    return;
  }
  server_->stop();
  if (thread_.joinable()) {
    thread_.join();
  }
}

}  // namespace tallyvane
