/*
 * Sends a text to a phone number by posting JSON to a provider address taken from the environment.
 * parse_address splits a plain-HTTP URL into host, port and request target, and
 * whatsapp_from_environment builds the sender only when both variables are set and that URL
 * parses. Each send opens a new connection, posts {"to", "text"} with a bearer token, reads one
 * response and shuts the socket down. Any status outside 200–299 becomes a std::runtime_error
 * carrying only the status number.
 */
#include "modules/closings/whatsapp.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tobaro::closings {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

struct Address {
  std::string host;
  std::string port = "80";
  std::string target = "/";
};

// "http://host[:port][/path]". Only plain HTTP: the provider is reached through a relay on the
// machine or the local network, which holds the provider's own TLS session.
std::optional<Address> parse_address(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  if (url.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  url.remove_prefix(kScheme.size());
  Address a;
  const auto slash = url.find('/');
  std::string_view authority = url.substr(0, slash);
  if (slash != std::string_view::npos) a.target = std::string(url.substr(slash));
  const auto colon = authority.rfind(':');
  if (colon != std::string_view::npos) {
    a.port = std::string(authority.substr(colon + 1));
    authority = authority.substr(0, colon);
  }
  a.host = std::string(authority);
  if (a.host.empty() || a.port.empty()) return std::nullopt;
  return a;
}

class HttpWhatsAppSender final : public WhatsAppSender {
 public:
  HttpWhatsAppSender(Address address, std::string token)
      : address_(std::move(address)), token_(std::move(token)) {}

  void send(std::string_view phone, std::string_view text) override {
    boost::asio::io_context io;
    tcp::resolver resolver(io);
    beast::tcp_stream stream(io);
    stream.expires_after(std::chrono::seconds(10));
    stream.connect(resolver.resolve(address_.host, address_.port));
    // 11 selects HTTP/1.1, which needs the Host header set below.
    http::request<http::string_body> request{http::verb::post, address_.target, 11};
    request.set(http::field::host, address_.host);
    request.set(http::field::content_type, "application/json");
    request.set(http::field::authorization, "Bearer " + token_);
    request.body() = nlohmann::json{{"to", phone}, {"text", text}}.dump();
    // Sets Content-Length from the JSON body just assigned, so it must come after the body.
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    beast::error_code ignored;
    // Errors from shutdown are dropped because the response has already been read in full.
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    // The status is checked only after the socket is shut down, so a refused send still closes the
    // connection.
    if (response.result_int() < 200 || response.result_int() >= 300) {
      throw std::runtime_error("whatsapp provider answered " +
                               std::to_string(response.result_int()));
    }
  }

 private:
  Address address_;
  std::string token_;
};

}  // namespace

std::shared_ptr<WhatsAppSender> whatsapp_from_environment() {
  const char* url = std::getenv("TOBARO_WHATSAPP_URL");
  const char* token = std::getenv("TOBARO_WHATSAPP_TOKEN");
  // Missing and empty variables both count as unset; the service then holds no sender.
  if (!url || !*url || !token || !*token) return nullptr;
  auto address = parse_address(url);
  if (!address) return nullptr;
  return std::make_shared<HttpWhatsAppSender>(std::move(*address), token);
}

}  // namespace tobaro::closings
