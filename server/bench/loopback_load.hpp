#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tobaro::bench {

struct LoadResult {
  std::size_t requests = 0;
  std::size_t errors = 0;
  double seconds = 0;
  double p50_ms = 0;
  double p99_ms = 0;
  double max_ms = 0;
  double per_second() const { return seconds > 0 ? requests / seconds : 0; }
};

// What each connection sends, back to back. With several bodies, each connection takes them
// in turn (starting at its own offset), so the load is not one request repeated.
struct LoadRequest {
  std::string method = "GET";
  std::string target = "/api/health";
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::string> bodies;
  int expected_status = 200;
};

// Keeps `connections` keep-alive connections busy with one request each, back to back, for
// `seconds`, on one client thread, and measures each answer's latency. Any answer other
// than the expected status counts as an error and ends its connection.
LoadResult run_load(std::uint16_t port, int connections, double seconds,
                    const LoadRequest& request);

LoadResult run_load(std::uint16_t port, int connections, double seconds, const std::string& target,
                    const std::vector<std::pair<std::string, std::string>>& headers = {});

}  // namespace tobaro::bench
