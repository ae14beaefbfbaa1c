#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tobaro::bench {

// One owner account as the hosted benchmark drives it: its shop, its token and the products
// its sales are made of.
struct BenchAccount {
  std::string email;
  std::int64_t shop = 0;
  std::string token;
  // (id, retail price) of each product, in stock far beyond what a run sells.
  std::vector<std::pair<std::int64_t, std::int64_t>> products;

  // Authorization and X-Boutique-Id, as the interface sends them.
  std::vector<std::pair<std::string, std::string>> headers() const;
};

// Creates `count` owner accounts with the operator's command (`create-owner --database`, as a
// hosted deployment does: the first-start route serves one owner only), then signs each in
// and fills its shop with `products` products through the running service on loopback
// `port`. `tag` keeps the e-mails of successive runs on one database apart. Prints the
// reason and answers nullopt on the first failure.
std::optional<std::vector<BenchAccount>> seed_accounts(const std::string& database,
                                                       std::uint16_t port, int count, int products,
                                                       const std::string& tag);

}  // namespace tobaro::bench
