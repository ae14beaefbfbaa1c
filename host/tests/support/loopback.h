#pragma once

// Loopback helpers for tests that start real servers: a free port, a
// listener that holds a port, and a bare HTTP/1.0 GET.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tobaro::testing {

inline sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Holds 127.0.0.1:<port> open (port 0: any free one) until destroyed.
class Listener {
 public:
  explicit Listener(std::uint16_t port = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(port);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 16) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { close(); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  bool ok() const { return fd_ >= 0; }
  std::uint16_t port() const { return port_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// A port nobody listens on right now (the kernel's pick, released at once).
inline std::uint16_t free_port() {
  Listener probe;
  return probe.port();
}

struct HttpReply {
  int status = 0;
  std::string head;  // status line and headers
  std::string body;
};

// `ip` is another address of the loopback range (127.0.0.0/8) when a test
// tells a service listening on every address from one on 127.0.0.1 alone;
// `headers` are whole lines, each ending in CRLF.
inline std::optional<HttpReply> http_get(std::uint16_t port, const std::string& path,
                                         const char* ip = "127.0.0.1",
                                         const std::string& headers = {}) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(port);
  if (::inet_pton(AF_INET, ip, &address.sin_addr) != 1 ||
      (ntohl(address.sin_addr.s_addr) >> 24) != 127 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  std::string request =
      "GET " + path + " HTTP/1.0\r\nHost: " + std::string(ip) + "\r\n" + headers + "\r\n";
  (void)!::write(fd, request.data(), request.size());
  std::string response;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) response.append(buffer, n);
  ::close(fd);
  HttpReply reply;
  if (response.rfind("HTTP/1.", 0) != 0 || response.size() < 12) return std::nullopt;
  reply.status = std::stoi(response.substr(9, 3));
  auto body = response.find("\r\n\r\n");
  reply.head = response.substr(0, body);
  if (body != std::string::npos) reply.body = response.substr(body + 4);
  return reply;
}

}  // namespace tobaro::testing
