#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tobaro::testing {

struct HttpResponse {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Value of a header (names compare without case); empty when absent.
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A small blocking HTTP/1.1 client on loopback. It keeps its connection open between
// requests (keep-alive) and reconnects when the server closed it.
class HttpClient {
 public:
  explicit HttpClient(std::uint16_t port);
  ~HttpClient();

  HttpResponse request(std::string_view method, std::string_view target,
                       const HeaderList& headers = {}, std::string body = {});
  HttpResponse get(std::string_view target, const HeaderList& headers = {}) {
    return request("GET", target, headers);
  }

  // Sends bytes exactly as given (write errors ignored: the server may close early), then
  // reads one response. For targets no well-behaved client would send.
  HttpResponse raw(std::string_view bytes, bool head_request = false);

  int connections_opened() const { return connections_opened_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int connections_opened_ = 0;
};

}  // namespace tobaro::testing
