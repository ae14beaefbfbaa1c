/*
 * Drives a fixed number of keep-alive HTTP/1.1 connections to a loopback port from one thread.
 * run_load creates one Connection per slot, each starting at its own offset in the request bodies,
 * then runs the io_context until every connection stops. A Connection connects, then loops: write,
 * read, record the latency into the shared Totals. It stops when the deadline in Totals has
 * passed, or when an error or unexpected status ends it. All handlers run on the one thread that
 * calls ioc.run(), so Totals is shared without locking. After the run, the latencies are sorted
 * for percentiles.
 */
#include "loopback_load.hpp"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>

namespace tobaro::bench {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

struct Totals {
  std::vector<double> latencies_ms;
  std::size_t errors = 0;
  Clock::time_point end;
};

// Kept alive by the shared_ptr that each pending handler captures. When send returns at the
// deadline with nothing pending, the last copy drops and the socket closes.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(asio::io_context& ioc, const tcp::endpoint& endpoint, const LoadRequest& request,
             std::size_t offset, Totals& totals)
      : stream_(ioc), endpoint_(endpoint), load_(request), next_body_(offset), totals_(totals) {
    request_.method_string(request.method);
    request_.target(request.target);
    request_.version(11);
    request_.set(bhttp::field::host, "127.0.0.1");
    request_.set(bhttp::field::origin, "tobaro://localhost");
    for (const auto& [name, value] : request.headers) request_.set(name, value);
  }

  void start() {
    stream_.async_connect(endpoint_, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->fail();
      self->send();
    });
  }

 private:
  void send() {
    // The deadline is checked only before a new request, so an answer still in flight at the end
    // is awaited and counted.
    if (Clock::now() >= totals_.end) return;
    if (!load_.bodies.empty()) {
      // Bodies rotate from this connection's offset, and prepare_payload sets the length for each
      // one.
      request_.body() = load_.bodies[next_body_++ % load_.bodies.size()];
      request_.prepare_payload();
    }
    started_ = Clock::now();
    bhttp::async_write(
        stream_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
          if (ec) return self->fail();
          // Cleared before each read so the previous answer's headers and body do not carry over
          // into this one.
          self->response_ = {};
          bhttp::async_read(
              self->stream_, self->buffer_, self->response_,
              [self](beast::error_code read_ec, std::size_t) {
                const auto status = static_cast<int>(self->response_.result_int());
                if (read_ec || status != self->load_.expected_status) return self->fail();
                self->totals_.latencies_ms.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - self->started_)
                        .count());
                self->send();
              });
        });
  }

  // Counts the error and starts no new operation, which ends this connection.
  void fail() { ++totals_.errors; }

  beast::tcp_stream stream_;
  tcp::endpoint endpoint_;
  // Refers to the caller's LoadRequest, which lives until ioc.run() returns.
  const LoadRequest& load_;
  std::size_t next_body_;
  Totals& totals_;
  bhttp::request<bhttp::string_body> request_;
  bhttp::response<bhttp::string_body> response_;
  beast::flat_buffer buffer_;
  Clock::time_point started_;
};

}  // namespace

LoadResult run_load(std::uint16_t port, int connections, double seconds, const std::string& target,
                    const std::vector<std::pair<std::string, std::string>>& headers) {
  return run_load(port, connections, seconds, LoadRequest{.target = target, .headers = headers});
}

LoadResult run_load(std::uint16_t port, int connections, double seconds,
                    const LoadRequest& request) {
  asio::io_context ioc(1);
  Totals totals;
  const auto started = Clock::now();
  totals.end =
      started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
  for (int i = 0; i < connections; ++i) {
    // Spreads the connections over the bodies. For example, 512 bodies over 16 connections start
    // connection 3 at body 96.
    const std::size_t offset = request.bodies.empty() ? 0 : i * request.bodies.size() / connections;
    std::make_shared<Connection>(ioc, endpoint, request, offset, totals)->start();
  }
  ioc.run();

  LoadResult result;
  // Measured after the run, so it includes the answers that were in flight and can exceed seconds.
  result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  auto& lat = totals.latencies_ms;
  std::sort(lat.begin(), lat.end());
  // Nearest rank on the sorted list: index floor(p*n), capped at n-1. With 1000 samples, p99 is
  // index 990. An empty list gives 0.
  auto percentile = [&](double p) {
    return lat.empty() ? 0.0
                       : lat[std::min(lat.size() - 1, static_cast<std::size_t>(p * lat.size()))];
  };
  result.requests = lat.size();
  result.errors = totals.errors;
  result.p50_ms = percentile(0.50);
  result.p99_ms = percentile(0.99);
  result.max_ms = lat.empty() ? 0.0 : lat.back();
  return result;
}

}  // namespace tobaro::bench
