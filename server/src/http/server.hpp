#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "http/dispatcher.hpp"
#include "http/listen_address.hpp"

namespace tobaro::http {

struct ServerOptions {
  ListenAddress listen{"127.0.0.1", 8001};
  // Network reading and writing only; a few threads serve many connections.
  std::size_t io_threads = 1;
  // Handlers run here, so that slow work (password hashing, documents, a busy database)
  // never holds up reading and writing of other connections.
  std::size_t worker_threads = 4;
  std::size_t max_body_bytes = 20 * 1024 * 1024;
  std::size_t max_header_bytes = 16 * 1024;
  // Keep-alive connections idle longer than this are closed.
  std::chrono::seconds idle_timeout{30};
  // Load balancers in front of the service (their addresses as seen here). A request from one
  // of them is taken to come from the last address its X-Forwarded-For names, the one the
  // balancer appended; from anyone else the header is ignored, since a caller can write it.
  std::vector<std::string> trusted_proxies;
};

// The listening socket could not be opened; what() is the one French line to show.
class ListenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// HTTP/1.1 server. The constructor binds and listens at once, so a port already in use is
// known before anything else starts; run() then serves until SIGINT/SIGTERM or stop().
class HttpServer {
 public:
  explicit HttpServer(ServerOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t port() const;

  // Blocks. In-flight handlers finish before it returns. `dispatcher` must outlive the call.
  void run(const Dispatcher& dispatcher);

  // Thread-safe; also what the signals do.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tobaro::http
