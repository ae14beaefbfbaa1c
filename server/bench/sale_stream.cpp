/*
 * Runs a closed-loop stream of sales against the local service. run_sale_stream starts one Till
 * per connection on a single-threaded io_context, and each Till posts one sale to /api/ventes,
 * waits for its answer, then builds the next. Every Till writes into one Shared record, which
 * needs no locking because all handlers run on the thread inside ioc.run(). A Till moves from
 * connect to send, read and answered, then sends again on the same socket, reconnects or stops.
 * Any failure goes through retry, which closes the socket and reconnects after a pause with the
 * same request.
 */
#include "sale_stream.hpp"

#include <signal.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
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

// A failed attempt waits this long before it is sent again: long enough not to spin on a
// refused port, short against the proxy's health checks.
constexpr auto kRetryPause = std::chrono::milliseconds(20);

// Seconds between two time points as a double, e.g. 1500 ms apart gives 1.5.
double since(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// One record for the whole run, living in run_sale_stream's frame; each Till holds a reference to
// it, and ioc.run() returns before it goes out of scope.
struct Shared {
  Clock::time_point start;
  Clock::time_point end;       // no new sale after this
  Clock::time_point deadline;  // a sale in retry gives up after this
  StreamResult result;
};

// One client connection that records sales back to back. It is kept alive only by the
// shared_from_this copies captured in its pending handlers, so it is destroyed once a path returns
// without starting another async operation.
class Till : public std::enable_shared_from_this<Till> {
 public:
  Till(asio::io_context& ioc, const tcp::endpoint& endpoint, const SaleSource& source,
       std::string id_prefix, std::size_t offset, Shared& shared)
      : stream_(ioc),
        pause_(ioc),
        endpoint_(endpoint),
        source_(source),
        id_prefix_(std::move(id_prefix)),
        next_(offset),
        shared_(shared) {}

  // When the run has already ended nothing is sent; otherwise the first sale is built before
  // connecting.
  void start() {
    if (!next_sale()) return;
    connect();
  }

 private:
  // Builds the next request, or returns false once the end time has passed. Sales cycle through
  // the source from the offset: with 4 bodies and offset 2 the Till sends bodies 2, 3, 0, 1, 2 and
  // so on. bodies must be non-empty, and totals and lines must have an entry for each body. The
  // offline_id is the prefix plus a per-Till serial.
  bool next_sale() {
    if (Clock::now() >= shared_.end) return false;
    const std::size_t k = next_++ % source_.bodies.size();
    offline_id_ = id_prefix_ + std::to_string(serial_++);
    total_ = source_.totals[k];
    lines_ = source_.lines[k];
    const std::string& body = source_.bodies[k];
    request_ = {};
    request_.method(bhttp::verb::post);
    request_.target("/api/ventes");
    request_.version(11);
    request_.set(bhttp::field::host, "127.0.0.1");
    request_.set(bhttp::field::origin, "tobaro://localhost");
    request_.set(bhttp::field::content_type, "application/json");
    request_.set(bhttp::field::accept, "application/json");
    for (const auto& [name, value] : source_.headers) request_.set(name, value);
    // Splices the offline_id in by dropping the body's opening brace, so each body must start with
    // '{' and hold at least one member: {"a":1} becomes {"offline_id":"p0","a":1}.
    request_.body() = "{\"offline_id\":\"" + offline_id_ + "\"," + body.substr(1);
    request_.prepare_payload();
    // Set once per sale and kept across retries, so longest_sale_ms covers the whole sale.
    first_attempt_ = Clock::now();
    return true;
  }

  void connect() {
    stream_.async_connect(endpoint_, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->retry("connexion refusée");
      self->send();
    });
  }

  void send() {
    // Reset on each attempt, so the latency recorded on success covers only the answered attempt.
    attempt_ = Clock::now();
    bhttp::async_write(stream_, request_,
                       [self = shared_from_this()](beast::error_code ec, std::size_t) {
                         if (ec) return self->retry("envoi coupé");
                         self->read();
                       });
  }

  void read() {
    // Reset before each read so nothing from the previous answer on this keep-alive connection
    // remains.
    response_ = {};
    bhttp::async_read(stream_, buffer_, response_,
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec) return self->retry("réponse perdue (connexion coupée)");
                        self->answered();
                      });
  }

  // Sorts the answer into three cases. A 201, or a 200 whose body holds "duplicate":true, is an
  // acknowledgement. A 502, 503 or 504 resends the same sale. Any other status drops the sale as
  // refused, keeping at most five samples with the first 200 body bytes.
  void answered() {
    const int status = static_cast<int>(response_.result_int());
    const auto now = Clock::now();
    const bool duplicate =
        status == 200 && response_.body().find("\"duplicate\":true") != std::string::npos;
    auto& result = shared_.result;
    if (status == 201 || duplicate) {
      result.acknowledged.push_back({offline_id_, status, total_, lines_});
      result.completions.emplace_back(
          since(shared_.start, now),
          std::chrono::duration<double, std::milli>(now - attempt_).count());
      result.longest_sale_ms =
          std::max(result.longest_sale_ms,
                   std::chrono::duration<double, std::milli>(now - first_attempt_).count());
    } else if (status == 502 || status == 503 || status == 504) {
      // Returns before next_sale, so the same offline_id and body go out again.
      return retry("HTTP " + std::to_string(status));
    } else {
      ++result.refused;
      if (result.refusal_samples.size() < 5) {
        result.refusal_samples.push_back("HTTP " + std::to_string(status) + " " +
                                         response_.body().substr(0, 200));
      }
    }
    // Once the end has passed the Till closes and stops. A server that did not keep the connection
    // alive forces a reconnect; otherwise the next request goes out on the same socket.
    if (!next_sale()) return close();
    if (!response_.keep_alive()) {
      close();
      return connect();
    }
    send();
  }

  // The same request again, on a fresh connection: the one it failed on may be half-open.
  void retry(const std::string& what) {
    // Every failed attempt is counted under what failed, including the last one that then gives
    // up.
    ++shared_.result.retried[what];
    close();
    // Past the deadline the sale counts as unresolved, and with no handler left the Till ends.
    if (Clock::now() >= shared_.deadline) {
      ++shared_.result.unresolved;
      return;
    }
    pause_.expires_after(kRetryPause);
    pause_.async_wait([self = shared_from_this()](beast::error_code) { self->connect(); });
  }

  // Errors are discarded because the socket may already be closed or never connected; clearing the
  // buffer drops bytes read on the old connection.
  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
    buffer_.clear();
  }

  beast::tcp_stream stream_;
  asio::steady_timer pause_;
  tcp::endpoint endpoint_;
  // Reference into plan.sources, which must outlive the run.
  const SaleSource& source_;
  std::string id_prefix_;
  // Position in source_.bodies, taken modulo its size.
  std::size_t next_;
  std::size_t serial_ = 0;
  Shared& shared_;
  std::string offline_id_;
  std::int64_t total_ = 0;
  int lines_ = 0;
  bhttp::request<bhttp::string_body> request_;
  bhttp::response<bhttp::string_body> response_;
  beast::flat_buffer buffer_;
  Clock::time_point first_attempt_;
  Clock::time_point attempt_;
};

}  // namespace

// Collects latencies of completions whose time into the run lies in [from, to), sorts them and
// picks each percentile at index p*n clamped to the last. With 10 latencies, p50 takes index 5 and
// p99 index 9 (9.9 truncated). An empty window gives zeros, and per_second is 0 when to <= from.
StreamResult::Window StreamResult::window(double from, double to) const {
  Window w;
  std::vector<double> latencies;
  for (const auto& [at, latency] : completions) {
    if (at >= from && at < to) latencies.push_back(latency);
  }
  std::sort(latencies.begin(), latencies.end());
  const auto rank = [&](double p) {
    return latencies.empty() ? 0.0
                             : latencies[std::min(latencies.size() - 1,
                                                  static_cast<std::size_t>(p * latencies.size()))];
  };
  w.sales = latencies.size();
  w.per_second = to > from ? latencies.size() / (to - from) : 0;
  w.p50_ms = rank(0.50);
  w.p99_ms = rank(0.99);
  return w;
}

StreamResult run_sale_stream(const StreamPlan& plan) {
  // Concurrency hint 1: every handler runs on the calling thread, which is why Shared has no lock.
  asio::io_context ioc(1);
  Shared shared;
  shared.start = Clock::now();
  const auto span = [](double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
  };
  shared.end = shared.start + span(plan.seconds);
  shared.deadline = shared.end + span(plan.grace_seconds);

  asio::steady_timer killer(ioc);
  if (plan.kill_pid) {
    killer.expires_at(shared.start + span(plan.kill_at));
    // Captures locals by reference; they stay in scope until ioc.run() returns. A cancelled wait
    // does not kill.
    killer.async_wait([&](beast::error_code ec) {
      if (ec) return;
      ::kill(*plan.kill_pid, SIGKILL);
      shared.result.killed_at = since(shared.start, Clock::now());
    });
  }

  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), plan.port);
  for (int i = 0; i < plan.connections; ++i) {
    const SaleSource& source = plan.sources[i % plan.sources.size()];
    // Spreads starting points over the bodies: with 1000 bodies and 32 connections, connection 3
    // starts at 3*1000/32 = 93. sources must be non-empty.
    const std::size_t offset = i * source.bodies.size() / plan.connections;
    // Each connection adds "c<i>-" to the run prefix, e.g. prefix r1- gives ids r1-c3-0, r1-c3-1,
    // so ids differ between connections.
    std::make_shared<Till>(ioc, endpoint, source, plan.id_prefix + "c" + std::to_string(i) + "-",
                           offset, shared)
        ->start();
  }
  ioc.run();
  // Clamped to the planned length, since draining retries or the kill timer can keep ioc.run()
  // going past the end.
  shared.result.seconds = std::min(since(shared.start, Clock::now()), plan.seconds);
  return std::move(shared.result);
}

}  // namespace tobaro::bench
