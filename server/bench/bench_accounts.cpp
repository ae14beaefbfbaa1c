/*
 * Seeds benchmark owner accounts in two stages: an operator command, run as a separate process,
 * creates each owner and its shop; HTTP calls on one shared client then sign the owner in, pick
 * its first shop and create its products. seed_accounts drives the loop and hands each
 * BenchAccount to fill_account. fill_account sets the token first, then the shop, then the product
 * list, because the shop listing and each product creation need the token. Any failure prints its
 * cause and ends the whole seeding with nullopt.
 */
#include "bench_accounts.hpp"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "support/http_client.hpp"
#include "support/multipart_body.hpp"
#include "support/server_process.hpp"

namespace tobaro::bench {
namespace {

using nlohmann::json;

// Fed to create-owner on standard input and sent again at login, so both steps must use this same
// value.
constexpr const char* kPassword = "motdepasse-banc-1";

// A body that is not JSON gives an empty object, so later value() calls fall back to their
// defaults instead of throwing.
json parse(const testing::HttpResponse& response) {
  json body = json::parse(response.body, nullptr, false);
  return body.is_discarded() ? json::object() : body;
}

// Prints the step, the account and at most the first 300 characters of the body, then answers
// false so callers can return it directly.
bool refused(const char* what, const std::string& email, const testing::HttpResponse& answer) {
  std::fprintf(stderr, "%s impossible pour %s : HTTP %d %s\n", what, email.c_str(), answer.status,
               answer.body.substr(0, 300).c_str());
  return false;
}

// Sign-in, the account's first shop, then its products, each created as the product form
// does (multipart), with a stock no run can exhaust.
bool fill_account(testing::HttpClient& client, BenchAccount& account, int products) {
  const auto login = client.request("POST", "/api/login", {{"Content-Type", "application/json"}},
                                    json{{"email", account.email}, {"password", kPassword}}.dump());
  if (login.status != 200) return refused("Connexion", account.email, login);
  // An answer without access_token leaves the token empty; the shop listing that follows then
  // fails and is reported.
  account.token = parse(login).value("access_token", "");
  const auto shops = client.get("/api/boutiques", {{"Authorization", "Bearer " + account.token}});
  const json list = parse(shops);
  if (shops.status != 200 || !list.is_array() || list.empty()) {
    return refused("Liste des boutiques", account.email, shops);
  }
  // Only the first shop of the list receives the products and is sent as X-Boutique-Id.
  account.shop = list[0]["id"].get<std::int64_t>();

  for (int i = 0; i < products; ++i) {
    // Prices cycle over 97 steps of 250 from 500: i = 100 gives 500 + 3·250 = 1250, with a
    // purchase price of 1250·7/10 = 875.
    const std::int64_t price = 500 + (i % 97) * 250;
    testing::MultipartBody form;
    form.field("nom", "Pagne Wax « Hollandais » motif n°" + std::to_string(i))
        .field("reference", "REF-" + std::to_string(100000 + i))
        .field("prix_vente", std::to_string(price))
        .field("prix_achat", std::to_string(price * 7 / 10))
        .field("quantite", "100000000");
    // A copy, so the multipart Content-Type is added for this request without touching the
    // account's own headers.
    auto headers = account.headers();
    headers.emplace_back("Content-Type", form.content_type());
    const auto created = client.request("POST", "/api/produits", headers, form.body());
    const json product = parse(created);
    if (created.status != 201 || !product.contains("id")) {
      return refused("Création d'un produit", account.email, created);
    }
    // Keeps the id with the retail price the form sent, so later sales can be priced without
    // asking the service.
    account.products.emplace_back(product["id"].get<std::int64_t>(), price);
  }
  return true;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> BenchAccount::headers() const {
  return {{"Authorization", "Bearer " + token}, {"X-Boutique-Id", std::to_string(shop)}};
}

std::optional<std::vector<BenchAccount>> seed_accounts(const std::string& database,
                                                       std::uint16_t port, int count, int products,
                                                       const std::string& tag) {
  std::vector<BenchAccount> accounts;
  testing::HttpClient client(port);
  for (int a = 0; a < count; ++a) {
    BenchAccount account;
    account.email = "banc-" + tag + "-" + std::to_string(a + 1) + "@exemple.com";
    // The password goes on standard input, ended by a newline, and the command gets 60 seconds.
    const auto created = testing::run_server_binary(
        {"create-owner", "--database", database, "--name",
         "Compte de banc " + std::to_string(a + 1), "--email", account.email, "--nom",
         "Boutique de banc " + std::to_string(a + 1)},
        {}, std::chrono::seconds(60), std::string(kPassword) + "\n");
    if (created.exit_code != 0) {
      std::fprintf(stderr, "create-owner %s : code %d\n%s\n", account.email.c_str(),
                   created.exit_code, created.output.c_str());
      return std::nullopt;
    }
    // Accounts already seeded are dropped along with the rest when any later account fails.
    if (!fill_account(client, account, products)) return std::nullopt;
    accounts.push_back(std::move(account));
  }
  return accounts;
}

}  // namespace tobaro::bench
