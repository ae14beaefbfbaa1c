// Loopback load generator: keeps N connections busy with one request each, back to back,
// for a few seconds, then prints throughput and latency percentiles.
//
//   tobaro_health_load PORT [CONNECTIONS=8] [SECONDS=5] [TARGET=/api/health]
#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

struct Totals {
  std::vector<double> latencies_ms;
  std::size_t errors = 0;
  Clock::time_point end;
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(asio::io_context& ioc, const tcp::endpoint& endpoint, std::string target,
             Totals& totals)
      : stream_(ioc), endpoint_(endpoint), totals_(totals) {
    request_.method(bhttp::verb::get);
    request_.target(target);
    request_.version(11);
    request_.set(bhttp::field::host, "127.0.0.1");
    request_.set(bhttp::field::origin, "tobaro://localhost");
  }

  void start() {
    stream_.async_connect(endpoint_, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->fail();
      self->send();
    });
  }

 private:
  void send() {
    if (Clock::now() >= totals_.end) return;
    started_ = Clock::now();
    bhttp::async_write(
        stream_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
          if (ec) return self->fail();
          self->response_ = {};
          bhttp::async_read(
              self->stream_, self->buffer_, self->response_,
              [self](beast::error_code read_ec, std::size_t) {
                if (read_ec || self->response_.result_int() != 200) return self->fail();
                self->totals_.latencies_ms.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - self->started_)
                        .count());
                self->send();
              });
        });
  }

  void fail() { ++totals_.errors; }

  beast::tcp_stream stream_;
  tcp::endpoint endpoint_;
  Totals& totals_;
  bhttp::request<bhttp::empty_body> request_;
  bhttp::response<bhttp::string_body> response_;
  beast::flat_buffer buffer_;
  Clock::time_point started_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage : %s PORT [CONNEXIONS] [SECONDES] [CIBLE]\n", argv[0]);
    return 2;
  }
  const auto port = static_cast<unsigned short>(std::stoi(argv[1]));
  const int connections = argc > 2 ? std::stoi(argv[2]) : 8;
  const int seconds = argc > 3 ? std::stoi(argv[3]) : 5;
  const std::string target = argc > 4 ? argv[4] : "/api/health";

  asio::io_context ioc(1);
  Totals totals;
  const auto started = Clock::now();
  totals.end = started + std::chrono::seconds(seconds);
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
  for (int i = 0; i < connections; ++i) {
    std::make_shared<Connection>(ioc, endpoint, target, totals)->start();
  }
  ioc.run();
  const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();

  auto& lat = totals.latencies_ms;
  std::sort(lat.begin(), lat.end());
  auto percentile = [&](double p) {
    return lat.empty() ? 0.0
                       : lat[std::min(lat.size() - 1, static_cast<std::size_t>(p * lat.size()))];
  };
  std::printf(
      "%zu requêtes en %.2f s : %.0f req/s ; p50 %.3f ms, p99 %.3f ms, max %.3f ms ; %zu "
      "erreur(s)\n",
      lat.size(), elapsed, lat.size() / elapsed, percentile(0.50), percentile(0.99),
      lat.empty() ? 0.0 : lat.back(), totals.errors);
  return totals.errors == 0 ? 0 : 1;
}
