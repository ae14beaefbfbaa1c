// The invoice PDF through a real tobaro-server on loopback: a 10-line cash sale recorded
// through the API, then POST /api/pdf/generate for it, one request after the other.
//
//   tobaro_pdf_http_bench [--server PATH] [--requests 50]
// Exits 1 when an answer is wrong; the figures are printed for the report.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench_service.hpp"
#include "catalogue_seed.hpp"

namespace {

using nlohmann::json;
using tobaro::testing::HeaderList;
using Clock = std::chrono::steady_clock;
namespace bench = tobaro::bench;

}  // namespace

int main(int argc, char** argv) {
  std::string server = tobaro::testing::server_binary();
  int requests = 50;
  // Flags come in pairs. A trailing flag without a value is ignored, and so are unknown flags.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--server") server = argv[i + 1];
    if (flag == "--requests") requests = std::stoi(argv[i + 1]);
  }

  bench::BenchService service(server);
  auto& client = service.client();
  const auto owner = bench::provision_owner(client);
  if (!owner) return 1;
  // 40 products leave room to find ten that have stock and a price.
  if (!bench::seed_catalogue(service.database(), owner->shop, 40)) return 1;
  const HeaderList headers = owner->headers();

  // Ten products in stock, one unit each at their selling price.
  const json catalogue = json::parse(client.get("/api/produits", headers).body, nullptr, false);
  json lines = json::array();
  std::int64_t total = 0;
  // Takes the first ten products with at least one unit in stock and a positive selling price, one
  // unit each. total is the sum of their prices.
  for (const json& product : catalogue) {
    if (lines.size() == 10) break;
    const json& stock = product["stock"];
    if (!stock.is_object() || !stock["quantite"].is_number() || stock["quantite"] < 1) continue;
    const std::int64_t prix = stock["prix_vente"];
    if (prix <= 0) continue;
    lines.push_back(bench::cart_line({{"id", product["id"]}}, prix));
    total += prix;
  }
  json order = bench::cash_sale(lines, total, bench::utc_now("%Y-%m-%d"));
  order["client_nom"] = "Fatou Ndiaye";
  order["client_numero"] = "77 123 45 67";
  const json sale = bench::post_json(client, "/api/ventes", order, headers);
  // Fewer than ten eligible products also fails here, so the invoice always has ten lines.
  if (sale["_status"] != 201 || lines.size() != 10) {
    std::fprintf(stderr, "vente impossible : %s\n", sale.dump().c_str());
    return 1;
  }
  // The same body is posted on every request, so each one renders the same sale.
  const std::string body = json{{"type", "facture"}, {"id", sale["venteID"]}}.dump();
  HeaderList pdf_headers = headers;
  pdf_headers.emplace_back("Content-Type", "application/json");

  std::vector<double> times;
  std::size_t bytes = 0;
  // Requests run one after the other, each timed at the client. Each must answer 200 with a body
  // that starts with %PDF; rfind at position 0 tests only the prefix.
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
  // The first request is printed apart from the percentiles. bytes is the size of the last PDF.
  std::printf(
      "POST /api/pdf/generate (facture, 10 lignes, %zu octets), au client : premier %.1f ms, "
      "p50 %.1f ms, p90 %.1f ms, max %.1f ms (%d requêtes)\n",
      bytes, times.front(), bench::percentile(times, 0.5), bench::percentile(times, 0.9),
      *std::max_element(times.begin(), times.end()), requests);
  return 0;
}
