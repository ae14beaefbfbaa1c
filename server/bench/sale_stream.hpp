#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tobaro::bench {

// The sales one account's tills make: its headers and sale bodies, each a JSON object
// without `offline_id` (the stream gives every sale its own), with its total and line count.
struct SaleSource {
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::string> bodies;
  std::vector<std::int64_t> totals;
  std::vector<int> lines;
};

struct StreamPlan {
  std::uint16_t port = 0;
  int connections = 32;
  double seconds = 10;
  // Connection i sells for sources[i % size].
  std::vector<SaleSource> sources;
  // Start of every offline_id of the run: several runs may share one database.
  std::string id_prefix;
  // Killed with SIGKILL `kill_at` seconds into the run, when set.
  std::optional<pid_t> kill_pid;
  double kill_at = 0;
  // How long a sale whose answer was lost may go on being retried after the end.
  double grace_seconds = 10;
};

// A sale the service answered for: 201, or 200 "duplicate" when a retry found that the
// attempt whose answer was lost had in fact been recorded.
struct Acknowledged {
  std::string offline_id;
  int status = 0;
  std::int64_t total = 0;
  int lines = 0;
};

struct StreamResult {
  double seconds = 0;
  double killed_at = -1;  // seconds into the run; negative when nothing was killed
  // (seconds into the run, latency in ms) of every acknowledged sale's answered attempt.
  std::vector<std::pair<double, double>> completions;
  std::vector<Acknowledged> acknowledged;
  // Failed attempts that were sent again with the same offline_id, by what the client saw.
  std::map<std::string, std::size_t> retried;
  // Answers that are neither an acknowledgement nor a gateway error: the sale is dropped.
  std::size_t refused = 0;
  std::vector<std::string> refusal_samples;
  // Sales still unanswered when the grace ran out (recorded or not, nobody knows).
  std::size_t unresolved = 0;
  // From the first attempt to the acknowledgement, retries included.
  double longest_sale_ms = 0;

  // Acknowledged sales per second and latency percentiles over [from, to) of the run.
  struct Window {
    std::size_t sales = 0;
    double per_second = 0;
    double p50_ms = 0;
    double p99_ms = 0;
  };
  Window window(double from, double to) const;
};

// Keeps `connections` keep-alive connections to 127.0.0.1:`port` recording sales back to back
// for `seconds`. A sale whose attempt fails on the way (connection refused or cut, 502, 503,
// 504 from the proxy) is sent again, same body and same offline_id, on a new connection,
// as a till does: the service's offline_id check makes that safe.
StreamResult run_sale_stream(const StreamPlan& plan);

}  // namespace tobaro::bench
