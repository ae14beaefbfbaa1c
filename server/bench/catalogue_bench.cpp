// Catalogue benchmark against a real tobaro-server on a temporary database: seeds a shop of
// N products (20 000 by default) straight into the file, then times warm GET /api/produits
// answers one after the other: at the service (the time the service logs for each request,
// from the request read to the answer built) and at the client (the whole body read back on
// loopback).
//
//   tobaro_catalogue_bench [--server PATH] [--products 20000] [--requests 40]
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
using Clock = std::chrono::steady_clock;
namespace bench = tobaro::bench;

}  // namespace

int main(int argc, char** argv) {
  std::string server = tobaro::testing::server_binary();
  int products = 20000;
  int requests = 40;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--server") server = argv[i + 1];
    if (flag == "--products") products = std::stoi(argv[i + 1]);
    if (flag == "--requests") requests = std::stoi(argv[i + 1]);
  }

  bench::BenchService service(server, {"--log-level", "debug"});
  auto& client = service.client();
  const auto owner = bench::provision_owner(client);
  if (!owner) return 1;
  const auto seeding = Clock::now();
  if (!bench::seed_catalogue(service.database(), owner->shop, products)) return 1;
  std::printf("%d produits insérés en %.1f s\n", products,
              std::chrono::duration<double>(Clock::now() - seeding).count());

  tobaro::testing::HeaderList headers = owner->headers();
  headers.emplace_back("Accept", "application/json");
  // Warm: statements prepared, pages cached, token touched.
  std::size_t bytes = 0;
  for (int i = 0; i < 3; ++i) bytes = client.get("/api/produits", headers).body.size();

  std::vector<double> times;
  for (int i = 0; i < requests; ++i) {
    const auto started = Clock::now();
    const auto response = client.get("/api/produits", headers);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    if (response.status != 200) {
      std::fprintf(stderr, "réponse %d\n", response.status);
      return 1;
    }
  }
  // The service's own times, from its log lines "GET /api/produits → 200 (12.34 ms)".
  std::vector<double> service_times;
  const std::string log = service.process().output();
  const std::string marker = "GET /api/produits → 200 (";
  for (auto at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
    service_times.push_back(std::stod(log.substr(at + marker.size())));
  }
  if (service_times.size() >= static_cast<std::size_t>(requests)) {
    service_times.erase(service_times.begin(), service_times.end() - requests);
    std::printf("au service : p50 %.1f ms, p90 %.1f ms, max %.1f ms\n",
                bench::percentile(service_times, 0.5), bench::percentile(service_times, 0.9),
                *std::max_element(service_times.begin(), service_times.end()));
  }
  const auto last = client.get("/api/produits", headers);
  const json list = json::parse(last.body, nullptr, false);
  const bool correct = list.is_array() && static_cast<int>(list.size()) == products &&
                       list[0].contains("stock") && list[0].contains("categorie");
  std::printf(
      "GET /api/produits, %d produits, %.1f Mio, au client : p50 %.1f ms, p90 %.1f ms, max "
      "%.1f ms (%d requêtes, lecture complète sur la boucle locale)%s\n",
      products, static_cast<double>(bytes) / (1024 * 1024), bench::percentile(times, 0.5),
      bench::percentile(times, 0.9), *std::max_element(times.begin(), times.end()), requests,
      correct ? "" : " — RÉPONSE INCORRECTE");
  return correct ? 0 : 1;
}
