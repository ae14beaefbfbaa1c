#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/http_client.hpp"
#include "support/sale_records.hpp"
#include "support/server_process.hpp"
#include "support/temp_dir.hpp"

namespace tobaro::bench {

using nlohmann::json;
using testing::cart_line;
using testing::cash_sale;
using testing::utc_now;

// POST of a JSON body. The answer's JSON (an empty object when it is not JSON), with the
// status under "_status" so a failed set-up can print the whole answer.
json post_json(testing::HttpClient& client, const std::string& target, const json& body,
               testing::HeaderList headers = {});

// A real tobaro-server (the binary at `server`) serving a fresh database in a temporary
// directory on a free loopback port; `extra_args` follow the usual serve arguments.
class BenchService {
 public:
  BenchService(const std::string& server, const std::vector<std::string>& extra_args = {});

  const std::string& database() const { return database_; }
  std::uint16_t port() const { return process_->port(); }
  testing::ServerProcess& process() { return *process_; }
  testing::HttpClient& client() { return *client_; }

 private:
  testing::TempDir dir_;
  std::string database_;
  std::optional<testing::ServerProcess> process_;
  std::optional<testing::HttpClient> client_;
};

// POST /api/setup/owner: the bench owner and its shop, as at first start.
json create_owner(testing::HttpClient& client);

// The bench owner's shop and bearer token.
struct OwnerSession {
  std::int64_t shop = 0;
  std::string token;
  // Authorization and X-Boutique-Id, as the interface sends them.
  testing::HeaderList headers() const;
};

// The first-start call, then the owner's login. Prints both answers and answers nullopt when
// either fails.
std::optional<OwnerSession> provision_owner(testing::HttpClient& client);

// The value at rank `p` (0..1) of `values`.
double percentile(std::vector<double> values, double p);

}  // namespace tobaro::bench
