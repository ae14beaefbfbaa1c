/*
 * Accepts TCP connections, reads each HTTP request with Beast on the I/O threads, runs the
 * dispatcher on a worker pool, and writes the answer back on the connection's strand. Each Session
 * owns one connection and stays alive through the shared_from_this pointer captured by every
 * pending handler. Requests on one connection run strictly in turn: read, dispatch on a worker,
 * write, then read again while keep-alive holds. Streamed bodies go out head first, then one part
 * at a time, each pulled from the producer on the workers. HttpServer::run creates the workers and
 * the Shared bundle that every session references, and it blocks until the I/O threads and workers
 * have joined.
 */
#include "http/server.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <optional>
#include <thread>
#include <vector>

namespace tobaro::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Each write step (a whole response, a stream head, one part, the closing chunk) re-arms this
// deadline separately, so a slow reader is timed out per operation rather than per response.
constexpr std::chrono::seconds kWriteTimeout{30};
// After refusing an oversized body the rest of it is read and dropped for a short while, so
// the client gets to read the refusal instead of a connection reset.
constexpr std::chrono::seconds kDrainTimeout{5};

// Gives fixed text for the three usual bind or listen failures; any other error falls back to the
// error code's own message.
std::string bind_failure_text(const beast::error_code& ec) {
  if (ec == asio::error::address_in_use) return "adresse déjà utilisée";
  if (ec == asio::error::access_denied) return "permission refusée";
  if (ec == boost::system::errc::address_not_available)
    return "adresse non disponible sur cette machine";
  return ec.message();
}

// Copies Beast's fields in arrival order; a repeated header name is passed to add() once per
// occurrence and is not merged here.
Headers to_headers(const bhttp::fields& fields) {
  Headers headers;
  for (const auto& field : fields) {
    headers.add(std::string(field.name_string()), std::string(field.value()));
  }
  return headers;
}

// The caller's address: the TCP peer, or what a trusted balancer says it forwarded.
std::string caller_address(const std::string& peer, const Request& request,
                           const std::vector<std::string>& trusted) {
  // Only a peer listed in trusted_proxies may vouch for another address; from any other peer the
  // header is ignored.
  if (std::find(trusted.begin(), trusted.end(), peer) == trusted.end()) return peer;
  const auto header = request.header("X-Forwarded-For");
  if (!header) return peer;
  std::string_view list = *header;
  const std::size_t comma = list.rfind(',');
  std::string_view last = comma == std::string_view::npos ? list : list.substr(comma + 1);
  while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
  while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
  boost::system::error_code ec;
  // An entry that is not an IP address leaves the TCP peer in place, so a garbled header never
  // yields an empty or arbitrary caller address.
  const auto address = asio::ip::make_address(std::string(last), ec);
  return ec ? peer : address.to_string();
}

// Holds references only. The dispatcher and workers live in HttpServer::run and the options in
// Impl, so all of them outlive every session while run() blocks.
struct Shared {
  const Dispatcher& dispatcher;
  asio::thread_pool& workers;
  const ServerOptions& options;
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket&& socket, const Shared& shared)
      : stream_(std::move(socket)), shared_(shared) {}

  // Records the peer once per connection. If remote_endpoint fails, remote_address_ stays empty
  // and from_loopback_ stays false.
  void start() {
    beast::error_code ec;
    const auto peer = stream_.socket().remote_endpoint(ec);
    if (!ec) {
      auto address = peer.address();
      // On a dual-stack socket an IPv4 client appears as ::ffff:a.b.c.d; unmapping it lets
      // trusted_proxies and the loopback test see the plain IPv4 form.
      if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
      }
      remote_address_ = address.to_string();
      from_loopback_ = address.is_loopback();
    }
    // Moves onto the strand handed over at accept, so the first read runs in the same serialised
    // context as every later handler of this connection.
    asio::dispatch(stream_.get_executor(),
                   beast::bind_front_handler(&Session::read_request, shared_from_this()));
  }

 private:
  void read_request() {
    // A fresh parser for every request, because a Beast parser reads one message only; the header
    // and body limits are therefore set again each time.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(shared_.options.max_header_bytes));
    parser_->body_limit(shared_.options.max_body_bytes);
    // Covers both the wait for the next request and its reading; on a keep-alive connection this
    // is what closes an idle client.
    stream_.expires_after(shared_.options.idle_timeout);
    bhttp::async_read(stream_, buffer_, *parser_,
                      beast::bind_front_handler(&Session::on_read, shared_from_this()));
  }

  void on_read(beast::error_code ec, std::size_t) {
    // These are the ordinary ends of a connection (peer closed, idle timeout, cancelled operation,
    // reset), so nothing is answered.
    if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
        ec == asio::error::eof) {
      return close();
    }
    if (ec == bhttp::error::body_limit) {
      return refuse(payload_too_large(shared_.options.max_body_bytes), /*with_headers=*/true);
    }
    if (ec == bhttp::error::header_limit) {
      return refuse(ApiError(431, std::string(texts::kHeadersTooLarge)), false);
    }
    // Any remaining error from Beast's HTTP category means the request is malformed. Comparing
    // categories through bad_method catches every http::error value, and the answer is a 400.
    if (ec && ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category()) {
      return refuse(bad_request("Requête HTTP invalide."), false);
    }
    if (ec) return close();

    // The deadline is lifted while the handler runs, so a slow handler on the workers does not
    // time out its own connection.
    stream_.expires_never();
    auto message = parser_->release();
    // Kept on the session because the message is moved into the worker task, while write() still
    // needs them afterwards.
    keep_alive_ = message.keep_alive();
    version_ = message.version();
    head_ = message.method() == bhttp::verb::head;

    // The session boundary: nothing thrown while answering may escape into the pool.
    asio::post(shared_.workers, [self = shared_from_this(),
                                 message = std::move(message)]() mutable {
      Response response;
      try {
        const auto started = std::chrono::steady_clock::now();
        Request request =
            Request::make(std::string(message.method_string()), std::string(message.target()),
                          to_headers(message), std::move(message.body()));
        // Computed on the worker from the session's stored peer address and the request's own
        // headers; see caller_address for the rule.
        request.remote_address =
            caller_address(self->remote_address_, request, self->shared_.options.trusted_proxies);
        request.from_loopback = self->from_loopback_;
        response = self->shared_.dispatcher.handle(request);
        if (spdlog::should_log(spdlog::level::debug)) {
          const auto elapsed =
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
          spdlog::debug("{} {} → {} ({:.2f} ms)", request.method, request.path, response.status,
                        elapsed.count());
        }
      } catch (const std::exception& error) {
        spdlog::error("Erreur non gérée pendant la réponse : {}", error.what());
        // Any exception becomes a 500 answer, so the client still receives a reply and the worker
        // thread never unwinds out of the task.
        response = internal_error_response();
      } catch (...) {
        spdlog::error("Erreur non gérée pendant la réponse : exception inconnue");
        response = internal_error_response();
      }
      // Posting back to the stream's executor keeps every socket operation on the strand; the
      // worker never touches the socket itself.
      asio::post(self->stream_.get_executor(), [self, response = std::move(response)]() mutable {
        self->write(std::move(response));
      });
    });
  }

  // Answers a request that could not be read in full, then ends the connection.
  void refuse(const ApiError& error, bool with_headers) {
    // Only a body-limit refusal has a complete header, so only then are the method, target and
    // headers read from the parser. Header-limit and parse errors answer with an empty Request and
    // HTTP/1.1.
    Request request;
    if (with_headers) {
      const auto& header = parser_->get();
      request = Request::make(std::string(header.method_string()), std::string(header.target()),
                              to_headers(header));
      version_ = header.version();
    } else {
      version_ = 11;
    }
    spdlog::warn("Requête refusée ({}) : {}", error.status(), error.text());
    keep_alive_ = false;
    head_ = false;
    // The body is still arriving only when the header was complete, so draining is needed only in
    // that case.
    drain_after_write_ = with_headers;
    stream_.expires_never();
    write(shared_.dispatcher.refuse(request, error));
  }

  void write(Response response) {
    // HEAD, 204 and 304 never carry a body, so a stream attached to them is dropped and a plain
    // response is written instead.
    const bool no_body = head_ || response.status == 204 || response.status == 304;
    if (response.stream && !no_body) return write_streamed(std::move(response));
    // Example: a HEAD for a 1200-byte body gets Content-Length: 1200 and no body, while a HEAD for
    // a streamed body gets neither.
    const bool unknown_length = response.stream != nullptr;
    response.stream.reset();
    auto message = std::make_shared<bhttp::response<bhttp::string_body>>();
    message->version(version_);
    message->result(static_cast<unsigned>(response.status));
    for (const auto& [name, value] : response.headers.fields()) message->insert(name, value);
    if (response.status == 204 || response.status == 304) {
      // These statuses carry neither a body nor a Content-Length.
    } else if (head_) {
      // A streamed body's length is only known once it has been produced.
      if (!unknown_length) message->content_length(response.body.size());
    } else {
      message->body() = std::move(response.body);
      // prepare_payload sets Content-Length from the body that was just moved in.
      message->prepare_payload();
    }
    message->keep_alive(keep_alive_);
    // async_write only holds a reference to the message, so answer_ keeps it alive until on_write
    // runs.
    answer_ = message;
    stream_.expires_after(kWriteTimeout);
    bhttp::async_write(stream_, *answer_,
                       beast::bind_front_handler(&Session::on_write, shared_from_this()));
  }

  // A streamed body: the head first, then one part at a time as the producer hands them over.
  // HTTP/1.1 clients get chunks; an HTTP/1.0 client reads until the connection closes.
  void write_streamed(Response response) {
    body_stream_ = std::move(response.stream);
    // version_ 11 means HTTP/1.1. Below that there are no chunks, so the body's end is signalled
    // by closing the connection, and keep-alive must be off.
    chunked_ = version_ >= 11;
    if (!chunked_) keep_alive_ = false;
    stream_head_ = std::make_shared<bhttp::response<bhttp::empty_body>>();
    stream_head_->version(version_);
    stream_head_->result(static_cast<unsigned>(response.status));
    for (const auto& [name, value] : response.headers.fields()) stream_head_->insert(name, value);
    if (chunked_) stream_head_->chunked(true);
    stream_head_->keep_alive(keep_alive_);
    // The serializer refers to stream_head_ and is itself only referenced by async_write_header,
    // so both are kept as members until release_stream.
    head_serializer_.emplace(*stream_head_);
    stream_.expires_after(kWriteTimeout);
    bhttp::async_write_header(stream_, *head_serializer_,
                              [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                if (ec) return self->abandon_stream();
                                self->pull_part();
                              });
  }

  // The producer may read a database: it runs on the workers, never on the I/O thread.
  void pull_part() {
    // At most one pull is outstanding at a time, so part_ is filled on a worker and written on the
    // strand but never used by both at once. next() returns whether more parts follow.
    asio::post(shared_.workers, [self = shared_from_this()] {
      bool more = false;
      bool failed = false;
      try {
        more = self->body_stream_->next(self->part_);
      } catch (const std::exception& error) {
        spdlog::error("Erreur pendant l'envoi d'une réponse en flux : {}", error.what());
        failed = true;
      } catch (...) {
        spdlog::error("Erreur pendant l'envoi d'une réponse en flux : exception inconnue");
        failed = true;
      }
      asio::post(self->stream_.get_executor(), [self, more, failed] {
        if (failed) return self->abandon_stream();
        self->send_part(more);
      });
    });
  }

  void send_part(bool more) {
    // A producer may yield an empty part and still have more; it is skipped, and the next part is
    // pulled without writing anything.
    if (part_.empty()) {
      // An empty chunk would read as the end of the body.
      if (more) return pull_part();
      return finish_stream();
    }
    auto on_sent = [self = shared_from_this(), more](beast::error_code ec, std::size_t) {
      if (ec) return self->abandon_stream();
      // part_ is cleared once it has been sent, so each pull starts from an empty buffer.
      self->part_.clear();
      if (more) return self->pull_part();
      self->finish_stream();
    };
    stream_.expires_after(kWriteTimeout);
    if (chunked_) {
      // make_chunk frames the part with its hexadecimal size and CRLF, so the part's bytes go out
      // unchanged.
      asio::async_write(stream_, bhttp::make_chunk(asio::buffer(part_)), std::move(on_sent));
    } else {
      asio::async_write(stream_, asio::buffer(part_), std::move(on_sent));
    }
  }

  void finish_stream() {
    release_stream();
    // Without chunking, only closing the connection can end the body.
    if (!chunked_) return close();
    stream_.expires_after(kWriteTimeout);
    // The zero-size last chunk ends the body; on a keep-alive connection the session then waits
    // for the next request.
    asio::async_write(stream_, bhttp::make_chunk_last(),
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec || !self->keep_alive_) return self->close();
                        self->read_request();
                      });
  }

  // Without the closing chunk the client knows the body is incomplete.
  void abandon_stream() {
    release_stream();
    close();
  }

  // shrink_to_fit returns the capacity that a large part left behind, since a keep-alive session
  // may then sit idle for a while.
  void release_stream() {
    body_stream_.reset();
    head_serializer_.reset();
    stream_head_.reset();
    part_.clear();
    part_.shrink_to_fit();
  }

  void on_write(beast::error_code ec, std::size_t) {
    // Read from the written message before it is released; it mirrors keep_alive_ as write() set
    // it. A pending drain takes precedence over keep-alive.
    const bool keep = answer_ && answer_->keep_alive();
    answer_.reset();
    if (ec) return close();
    if (drain_after_write_) return start_drain();
    if (!keep) return close();
    read_request();
  }

  // Shutting down the sending side tells the client the response is complete. Incoming bytes are
  // then read and dropped until the client closes, an error occurs, or kDrainTimeout expires, and
  // each of these ends in close().
  void start_drain() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kDrainTimeout);
    drain();
  }

  void drain() {
    stream_.async_read_some(asio::buffer(drain_buffer_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->close();
                              self->drain();
                            });
  }

  // Shutdown errors are ignored because the peer may already be gone. Closing cancels pending
  // operations, and the session is destroyed once the last handler holding it returns.
  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  const Shared& shared_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::shared_ptr<bhttp::response<bhttp::string_body>> answer_;
  std::shared_ptr<BodyStream> body_stream_;
  std::shared_ptr<bhttp::response<bhttp::empty_body>> stream_head_;
  std::optional<bhttp::response_serializer<bhttp::empty_body>> head_serializer_;
  std::string part_;
  bool chunked_ = false;
  // Scratch space for draining; its contents are never read.
  std::array<char, 16 * 1024> drain_buffer_{};
  std::string remote_address_;
  bool from_loopback_ = false;
  unsigned version_ = 11;
  bool keep_alive_ = true;
  bool head_ = false;
  bool drain_after_write_ = false;
};

}  // namespace

// Binds and listens in the constructor, so a port that is already taken surfaces as ListenError
// before run(). The io_context receives io_threads as its concurrency hint.
struct HttpServer::Impl {
  explicit Impl(ServerOptions opts)
      : options(std::move(opts)),
        ioc(static_cast<int>(options.io_threads)),
        acceptor(ioc),
        signals(ioc, SIGINT, SIGTERM),
        retry_timer(ioc) {
    beast::error_code ec;
    const auto address = asio::ip::make_address(options.listen.host, ec);
    if (ec) {
      throw ListenError("Adresse d'écoute invalide : " + options.listen.to_string());
    }
    const tcp::endpoint endpoint{address, options.listen.port};
    const std::string where = options.listen.to_string();
    // SO_REUSEADDR only lets us rebind over connections still in TIME_WAIT; it never lets two
    // listeners share the port. SO_REUSEPORT is deliberately not set.
    acceptor.open(endpoint.protocol(), ec);
    // Each step runs only if all earlier steps succeeded, so ec holds the first failure for the
    // message.
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) throw ListenError("Impossible d'écouter sur " + where + " : " + bind_failure_text(ec));
  }

  // Exactly one accept is pending at a time: it re-arms itself after every connection and after
  // every retry wait. Each connection gets its own strand.
  void accept(const Shared& shared) {
    acceptor.async_accept(
        asio::make_strand(ioc), [this, &shared](beast::error_code ec, tcp::socket socket) {
          // After stop() the acceptor is closed, so the loop ends here instead of re-arming.
          if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
          if (ec) {
            // Typically out of file descriptors: wait a little instead of spinning.
            spdlog::warn("Échec de l'acceptation d'une connexion : {}", ec.message());
            // Waiting 100 ms before accepting again avoids a busy loop when every accept fails at
            // once.
            retry_timer.expires_after(std::chrono::milliseconds(100));
            retry_timer.async_wait([this, &shared](beast::error_code wait_ec) {
              if (!wait_ec) accept(shared);
            });
            return;
          }
          beast::error_code ignored;
          // Disables Nagle's delay so small responses leave at once; a failure to set it is
          // harmless and is ignored.
          socket.set_option(tcp::no_delay(true), ignored);
          std::make_shared<Session>(std::move(socket), shared)->start();
          accept(shared);
        });
  }

  // Posted so that any thread, or the signal handler, can call it. Closing the acceptor and
  // cancelling the signals and timer release their pending waits, then stop() makes every run()
  // call return.
  void stop() {
    asio::post(ioc, [this] {
      beast::error_code ignored;
      acceptor.close(ignored);
      signals.cancel(ignored);
      retry_timer.cancel();
      ioc.stop();
    });
  }

  ServerOptions options;
  asio::io_context ioc;
  tcp::acceptor acceptor;
  asio::signal_set signals;
  asio::steady_timer retry_timer;
};

HttpServer::HttpServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

HttpServer::~HttpServer() = default;

// Reports the port actually bound, which differs from the options when port 0 let the system
// choose one.
std::uint16_t HttpServer::port() const { return impl_->acceptor.local_endpoint().port(); }

void HttpServer::run(const Dispatcher& dispatcher) {
  // At least one worker thread, even if worker_threads is 0.
  asio::thread_pool workers(std::max<std::size_t>(1, impl_->options.worker_threads));
  const Shared shared{dispatcher, workers, impl_->options};

  impl_->signals.async_wait([this](beast::error_code ec, int signal) {
    if (ec) return;
    spdlog::info("Signal {} reçu : arrêt du service.", signal);
    stop();
  });
  impl_->accept(shared);

  std::vector<std::thread> extra;
  // The calling thread runs the context too: io_threads 3 starts two extra threads, and io_threads
  // 0 or 1 starts none.
  for (std::size_t i = 1; i < impl_->options.io_threads; ++i) {
    extra.emplace_back([this] { impl_->ioc.run(); });
  }
  impl_->ioc.run();
  for (auto& thread : extra) thread.join();

  // Handlers already running finish (their database writes included); their connections
  // are then dropped with the I/O context.
  workers.join();
}

void HttpServer::stop() { impl_->stop(); }

}  // namespace tobaro::http
