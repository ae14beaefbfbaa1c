/*
 * Turns "HOST:PORT" text into a ListenAddress whose host is the canonical literal from Boost.Asio.
 * It also formats the address back to text and tests it for loopback.
 */
#include "http/listen_address.hpp"

#include <boost/asio/ip/address.hpp>
#include <charconv>

namespace tobaro::http {

std::string ListenAddress::to_string() const {
  // Only an IPv6 literal holds a colon, so its presence alone decides the brackets: "::1" with
  // port 8001 gives "[::1]:8001".
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool ListenAddress::is_loopback() const {
  boost::system::error_code error;
  const auto address = boost::asio::ip::make_address(host, error);
  return !error && address.is_loopback();
}

std::optional<ListenAddress> parse_listen_address(std::string_view text) {
  // rfind takes the last colon, so "[::1]:8001" splits into "[::1]" and "8001". A text opening
  // with a colon has no host and is refused.
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  const std::string_view port_text = text.substr(colon + 1);

  unsigned port = 0;
  const auto [end, ec] =
      std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  // from_chars must consume the whole port text, so "80x" fails. Values above 65535 are refused
  // before the narrowing cast below.
  if (port_text.empty() || ec != std::errc{} || end != port_text.data() + port_text.size() ||
      port > 65535) {
    return std::nullopt;
  }

  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  // "localhost" is the only host name accepted; every other host must parse as an IP literal.
  std::string literal = host == "localhost" ? std::string("127.0.0.1") : std::string(host);
  boost::system::error_code parse_error;
  const auto address = boost::asio::ip::make_address(literal, parse_error);
  if (parse_error) return std::nullopt;
  return ListenAddress{address.to_string(), static_cast<std::uint16_t>(port)};
}

}  // namespace tobaro::http
