// Bodies sent while they are produced, through the real HTTP server on loopback: chunked to
// HTTP/1.1 clients, until close to HTTP/1.0 ones, cut (no closing chunk) when the producer
// fails, and pulled no faster than the client reads.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "http/dispatcher.hpp"
#include "http/server.hpp"

namespace tobaro::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// Hands over `parts` in order; throws instead of the part numbered `fail_at`.
class Parts : public BodyStream {
 public:
  // Appends one part per call; the default `fail_at` of -1 never matches an index, so that stream
  // never throws.
  Parts(std::vector<std::string> parts, int fail_at = -1)
      : parts_(std::move(parts)), fail_at_(fail_at) {}
  bool next(std::string& out) override {
    // The check comes before the append: with `fail_at` 1 the first part is delivered and the
    // second call throws having added nothing.
    if (index_ == fail_at_) throw std::runtime_error("lecture interrompue");
    out += parts_[static_cast<std::size_t>(index_)];
    // For four parts, the call at index 3 appends the last part, index_ becomes 4 and 4 < 4
    // answers false.
    return ++index_ < static_cast<int>(parts_.size());
  }

 private:
  std::vector<std::string> parts_;
  int fail_at_;
  int index_ = 0;
};

// Endless 64 KiB parts, counted; notes when it is released.
struct Endless : BodyStream {
  explicit Endless(std::atomic<int>& produced, std::atomic<bool>& released)
      : produced_(produced), released_(released) {}
  // Runs once the server drops its last reference to the stream, which the slow-client test waits
  // for.
  ~Endless() override { released_ = true; }
  // Each call replaces `out` with 64 KiB and answers true, so only the server stopping its pulls
  // bounds production.
  bool next(std::string& out) override {
    ++produced_;
    out.assign(64 * 1024, 'x');
    return true;
  }
  std::atomic<int>& produced_;
  std::atomic<bool>& released_;
};

// Members are destroyed in reverse order, so server_ goes before dispatcher_, which it serves, and
// before the counters that Endless writes.
class StreamBodyTest : public ::testing::Test {
 protected:
  StreamBodyTest() {
    Router router;
    router.get("/api/parts", RouteAccess::public_route(), [](Request&) {
      // The empty second part adds nothing, yet the later parts must still arrive; in chunked
      // coding a zero-size chunk would end the body.
      return Response::streamed("text/plain; charset=utf-8",
                                std::make_shared<Parts>(std::vector<std::string>{
                                    "BEGIN;\n", "", "INSERT 1;\n", "COMMIT;\n"}));
    });
    router.get("/api/fails", RouteAccess::public_route(), [](Request&) {
      return Response::streamed(
          "text/plain", std::make_shared<Parts>(std::vector<std::string>{"début", "suite"}, 1));
    });
    router.get("/api/endless", RouteAccess::public_route(), [this](Request&) {
      return Response::streamed("text/plain", std::make_shared<Endless>(produced_, released_));
    });
    dispatcher_.emplace(std::move(router), CorsPolicy(CorsPolicy::default_origins(8001)),
                        std::nullopt);
    // Port 0 lets the system choose a free port, read back through server_->port().
    server_.emplace(ServerOptions{.listen = {"127.0.0.1", 0}});
    // run blocks until the destructor calls stop(), which must come before join.
    thread_ = std::thread([this] { server_->run(*dispatcher_); });
  }

  ~StreamBodyTest() override {
    server_->stop();
    thread_.join();
  }

  tcp::socket connect() {
    tcp::socket socket(ioc_);
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server_->port()));
    return socket;
  }

  static void send(tcp::socket& socket, const std::string& text) {
    asio::write(socket, asio::buffer(text));
  }

  // Everything until the server closes the connection.
  static std::string read_to_end(tcp::socket& socket) {
    std::string all;
    beast::error_code ec;
    // Reads until an error; the server closing the connection is the expected end, so the error is
    // dropped.
    asio::read(socket, asio::dynamic_buffer(all), ec);
    return all;
  }

  asio::io_context ioc_;
  std::atomic<int> produced_{0};
  std::atomic<bool> released_{false};
  std::optional<Dispatcher> dispatcher_;
  std::optional<HttpServer> server_;
  std::thread thread_;
};

TEST_F(StreamBodyTest, ChunkedToHttp11AndTheConnectionServesTheNextRequest) {
  tcp::socket socket = connect();
  // The buffer is shared by both rounds because bytes read past one response start the next.
  beast::flat_buffer buffer;
  for (int round = 0; round < 2; ++round) {
    send(socket, "GET /api/parts HTTP/1.1\r\nHost: x\r\n\r\n");
    bhttp::response<bhttp::string_body> answer;
    bhttp::read(socket, buffer, answer);
    EXPECT_EQ(answer.result_int(), 200u);
    EXPECT_TRUE(answer.chunked());
    EXPECT_EQ(answer.count(bhttp::field::content_length), 0u);
    EXPECT_EQ(answer[bhttp::field::content_type], "text/plain; charset=utf-8");
    EXPECT_EQ(answer[bhttp::field::cache_control], "no-store");
    EXPECT_EQ(answer.body(), "BEGIN;\nINSERT 1;\nCOMMIT;\n");
    EXPECT_TRUE(answer.keep_alive());
  }
}

TEST_F(StreamBodyTest, Http10ReadsTheBodyUntilTheConnectionCloses) {
  tcp::socket socket = connect();
  // An HTTP/1.0 request without keep-alive, so the client can only find the end of an unsized body
  // at the close.
  send(socket, "GET /api/parts HTTP/1.0\r\n\r\n");
  const std::string all = read_to_end(socket);
  const auto end_of_head = all.find("\r\n\r\n");
  ASSERT_NE(end_of_head, std::string::npos) << all;
  const std::string head = all.substr(0, end_of_head);
  EXPECT_EQ(head.find("chunked"), std::string::npos) << head;
  // The +4 skips the CRLFCRLF between head and body.
  EXPECT_EQ(all.substr(end_of_head + 4), "BEGIN;\nINSERT 1;\nCOMMIT;\n");
}

TEST_F(StreamBodyTest, HeadSendsNoBodyAndNoLength) {
  tcp::socket socket = connect();
  // Connection: close lets read_to_end return.
  send(socket, "HEAD /api/parts HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const std::string all = read_to_end(socket);
  EXPECT_NE(all.find("200 OK"), std::string::npos) << all;
  EXPECT_EQ(all.find("BEGIN"), std::string::npos) << all;
  EXPECT_EQ(all.find("Content-Length"), std::string::npos) << all;
}

TEST_F(StreamBodyTest, AProducerThatFailsLeavesTheBodyVisiblyCut) {
  tcp::socket socket = connect();
  send(socket, "GET /api/fails HTTP/1.1\r\nHost: x\r\n\r\n");
  beast::flat_buffer buffer;
  // A parser keeps the parsed head available after the read fails.
  bhttp::response_parser<bhttp::string_body> parser;
  beast::error_code ec;
  bhttp::read(socket, buffer, parser, ec);
  // The part sent before the failure arrived, then the connection ended mid-body.
  EXPECT_EQ(ec, bhttp::error::partial_message) << ec.message();
  EXPECT_EQ(parser.get().result_int(), 200u);
  EXPECT_FALSE(parser.is_done());
}

TEST_F(StreamBodyTest, TheProducerWaitsForASlowClientAndIsReleasedWhenItLeaves) {
  {
    tcp::socket socket = connect();
    send(socket, "GET /api/endless HTTP/1.1\r\nHost: x\r\n\r\n");
    std::array<char, 1024> some{};
    // Takes exactly 1024 bytes, then stops reading so that the socket buffers fill.
    asio::read(socket, asio::buffer(some));
    std::this_thread::sleep_for(500ms);
    // Sampled after a first pause, by which time writes should already be blocked.
    const int after_pause = produced_;
    std::this_thread::sleep_for(500ms);
    // The client reads nothing more: once the socket buffers are full, production stops
    // instead of piling up parts in memory.
    EXPECT_EQ(produced_.load(), after_pause);
    // 400 parts of 64 KiB come to 25 MiB.
    EXPECT_LT(after_pause, 400) << "parts of 64 KiB produced for a client that stopped reading";
    EXPECT_FALSE(released_);
  }
  // The client has gone: the next write fails and the producer is let go.
  for (int i = 0; i < 100 && !released_; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(released_);
}

}  // namespace
}  // namespace tobaro::http
