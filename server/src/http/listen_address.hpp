#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tobaro::http {

struct ListenAddress {
  std::string host;  // an IP address literal
  std::uint16_t port = 0;

  std::string to_string() const;  // "127.0.0.1:8001", "[::1]:8001"
  // 127.0.0.0/8 or ::1: only programs of this machine can reach it.
  bool is_loopback() const;
};

// Parses "HOST:PORT" where HOST is an IPv4 literal, "[IPv6]" or "localhost" (taken as
// 127.0.0.1). Port 0 asks the system for a free port.
std::optional<ListenAddress> parse_listen_address(std::string_view text);

}  // namespace tobaro::http
