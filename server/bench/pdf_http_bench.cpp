// The invoice PDF through a real tobaro-server on loopback: a 10-line cash sale recorded
// through the API, then POST /api/pdf/generate for it, one request after the other.
//
//   tobaro_pdf_http_bench [--server PATH] [--requests 50]
// Exits 1 when an answer is wrong; the figures are printed for the report.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "catalogue_seed.hpp"
#include "support/http_client.hpp"
#include "support/server_process.hpp"
#include "support/temp_dir.hpp"

namespace {

using nlohmann::json;
using tobaro::testing::HeaderList;
using tobaro::testing::HttpClient;
using Clock = std::chrono::steady_clock;

json post(HttpClient& client, const std::string& target, const json& body,
          HeaderList headers = {}) {
  headers.emplace_back("Content-Type", "application/json");
  const auto response = client.request("POST", target, headers, body.dump());
  json answer = json::parse(response.body, nullptr, false);
  if (answer.is_discarded()) answer = json::object();
  answer["_status"] = response.status;
  return answer;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  char day[11];
  std::strftime(day, sizeof day, "%Y-%m-%d", std::gmtime(&now));
  return day;
}

}  // namespace

int main(int argc, char** argv) {
  std::string server = tobaro::testing::server_binary();
  int requests = 50;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--server") server = argv[i + 1];
    if (flag == "--requests") requests = std::stoi(argv[i + 1]);
  }
  setenv("TOBARO_SERVER_BINARY", server.c_str(), 1);

  tobaro::testing::TempDir dir;
  const std::string database = (dir / "db.sqlite").string();
  tobaro::testing::ServerProcess process({"serve", "--listen", "127.0.0.1:0", "--database",
                                          database, "--storage", (dir / "storage").string()});
  HttpClient client(process.port());
  const json owner = post(client, "/api/setup/owner",
                          {{"name", "Banc d'essai"},
                           {"email", "banc@exemple.com"},
                           {"password", "motdepasse-1"},
                           {"nom", "Boutique Banc"},
                           {"nature_id", 1}});
  const json login =
      post(client, "/api/login", {{"email", "banc@exemple.com"}, {"password", "motdepasse-1"}});
  if (owner["_status"] != 201 || login["_status"] != 200) {
    std::fprintf(stderr, "mise en place impossible : %s %s\n", owner.dump().c_str(),
                 login.dump().c_str());
    return 1;
  }
  const std::int64_t shop = owner["boutique"]["id"];
  if (!tobaro::bench::seed_catalogue(database, shop, 40)) return 1;
  const HeaderList headers{{"Authorization", "Bearer " + login["access_token"].get<std::string>()},
                           {"X-Boutique-Id", std::to_string(shop)}};

  // Ten products in stock, one unit each at their selling price.
  const json catalogue = json::parse(client.get("/api/produits", headers).body, nullptr, false);
  json lines = json::array();
  std::int64_t total = 0;
  for (const json& product : catalogue) {
    if (lines.size() == 10) break;
    const json& stock = product["stock"];
    if (!stock.is_object() || !stock["quantite"].is_number() || stock["quantite"] < 1) continue;
    const std::int64_t prix = stock["prix_vente"];
    if (prix <= 0) continue;
    lines.push_back({{"produits", {{"id", product["id"]}}},
                     {"prix", prix},
                     {"surplus_unitaire", 0},
                     {"remise_unitaire", 0},
                     {"prix_vendu", prix},
                     {"quantite", 1},
                     {"montant", prix}});
    total += prix;
  }
  const json sale = post(client, "/api/ventes",
                         {{"produits", lines},
                          {"montant_total", total},
                          {"date", today()},
                          {"remise", 0},
                          {"surplus", 0},
                          {"client_nom", "Fatou Ndiaye"},
                          {"client_numero", "77 123 45 67"},
                          {"adresse", ""},
                          {"type_paiement", "contant"},
                          {"moyen_paiement", "especes"},
                          {"montant_recu", total},
                          {"monnaie_rendue", 0},
                          {"montant_avance", 0},
                          {"is_proforma", false}},
                         headers);
  if (sale["_status"] != 201 || lines.size() != 10) {
    std::fprintf(stderr, "vente impossible : %s\n", sale.dump().c_str());
    return 1;
  }
  const std::string body = json{{"type", "facture"}, {"id", sale["venteID"]}}.dump();
  HeaderList pdf_headers = headers;
  pdf_headers.emplace_back("Content-Type", "application/json");

  std::vector<double> times;
  std::size_t bytes = 0;
  for (int i = 0; i < requests; ++i) {
    const auto started = Clock::now();
    const auto response = client.request("POST", "/api/pdf/generate", pdf_headers, body);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    if (response.status != 200 || response.body.rfind("%PDF", 0) != 0) {
      std::fprintf(stderr, "réponse %d : %s\n", response.status, response.body.c_str());
      return 1;
    }
    bytes = response.body.size();
  }
  std::printf(
      "POST /api/pdf/generate (facture, 10 lignes, %zu octets), au client : premier %.1f ms, "
      "p50 %.1f ms, p90 %.1f ms, max %.1f ms (%d requêtes)\n",
      bytes, times.front(), percentile(times, 0.5), percentile(times, 0.9),
      *std::max_element(times.begin(), times.end()), requests);
  return 0;
}
