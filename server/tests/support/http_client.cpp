/*
 * A blocking HTTP/1.1 client built on one Beast TCP stream that stays open between requests. Impl
 * holds the io_context, the optional stream and the read buffer. request connects only when
 * needed, writes the message, parses one response, and drops the connection when the response is
 * not keep-alive. It also retries once after a socket error. raw always opens a fresh connection
 * and closes it afterwards. Each new connection adds one to connections_opened_.
 */
#include "support/http_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <optional>
#include <stdexcept>

namespace tobaro::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;

namespace {

bool iequals(std::string_view a, std::string_view b) { return beast::iequals(a, b); }

}  // namespace

std::string HttpResponse::header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (iequals(n, name)) return v;
  }
  return {};
}

bool HttpResponse::has_header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (iequals(n, name)) return true;
  }
  return false;
}

struct HttpClient::Impl {
  explicit Impl(std::uint16_t p) : port(p) {}

  void ensure_connected(int& opened) {
    // Reuses the stream while its socket is open; otherwise it opens a new connection and counts
    // it.
    if (stream && stream->socket().is_open()) return;
    stream.emplace(ioc);
    stream->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    ++opened;
  }

  HttpResponse read_response(bool head_request) {
    bhttp::response_parser<bhttp::string_body> parser;
    // Lifts Beast's default body size limit so that large bodies, such as PDFs, parse whole.
    parser.body_limit(boost::none);
    // For a HEAD response the parser must expect no body; otherwise it would wait for the bytes
    // that Content-Length announces.
    parser.skip(head_request);
    bhttp::read(*stream, buffer, parser);
    auto& message = parser.get();
    HttpResponse response;
    response.status = static_cast<int>(message.result_int());
    for (const auto& field : message) {
      response.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    response.body = std::move(message.body());
    // Closing here makes the next request reconnect instead of writing to a socket the server is
    // ending.
    if (!message.keep_alive()) close();
    return response;
  }

  void close() {
    if (!stream) return;
    beast::error_code ignored;
    stream->socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream->close();
    stream.reset();
    // Clearing the buffer keeps leftover bytes from a dropped connection from being parsed as the
    // next response.
    buffer.clear();
  }

  std::uint16_t port;
  asio::io_context ioc;
  std::optional<beast::tcp_stream> stream;
  beast::flat_buffer buffer;
};

HttpClient::HttpClient(std::uint16_t port) : impl_(std::make_unique<Impl>(port)) {}
HttpClient::~HttpClient() { impl_->close(); }

HttpResponse HttpClient::request(std::string_view method, std::string_view target,
                                 const HeaderList& headers, std::string body) {
  // One retry: a keep-alive connection the server has meanwhile closed fails on first use.
  for (int attempt = 0;; ++attempt) {
    try {
      impl_->ensure_connected(connections_opened_);
      bhttp::request<bhttp::string_body> message;
      message.method_string(method);
      message.target(target);
      message.version(11);
      message.set(bhttp::field::host, "127.0.0.1:" + std::to_string(impl_->port));
      for (const auto& [name, value] : headers) message.set(name, value);
      // The body is copied, so a retry still has the original.
      message.body() = body;
      // prepare_payload adds the length header. A bodiless GET gets none, while POST, PUT and
      // PATCH always get one, "Content-Length: 0" when empty.
      if (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
        message.prepare_payload();
      }
      bhttp::write(*impl_->stream, message);
      return impl_->read_response(method == "HEAD");
    } catch (const beast::system_error&) {
      impl_->close();
      // A first failure closes the stream and loops to reconnect; a failure on the second attempt
      // is rethrown.
      if (attempt == 1) throw;
    }
  }
}

HttpResponse HttpClient::raw(std::string_view bytes, bool head_request) {
  // Starting from a fresh connection keeps the raw bytes from following earlier keep-alive
  // traffic.
  impl_->close();
  impl_->ensure_connected(connections_opened_);
  beast::error_code ignored;
  asio::write(impl_->stream->socket(), asio::buffer(bytes.data(), bytes.size()), ignored);
  HttpResponse response = impl_->read_response(head_request);
  impl_->close();
  return response;
}

}  // namespace tobaro::testing
