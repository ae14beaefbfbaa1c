// Catalogue CSV import through a real tobaro-server on a temporary database: a file of N
// product lines (10 000 by default) sent three times, as a shop does it: the first import
// creates every product with its opening stock, the same file again changes nothing, and a
// file with every price and count changed updates them all. Times are the service's own
// (from its log line for each request) and the client's (the upload on loopback included).
//
//   tobaro_csv_import_bench [--server PATH] [--lines 10000]
// Exits 1 when an answer is wrong; the figures are printed for the report.
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench_service.hpp"
#include "support/multipart_body.hpp"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace bench = tobaro::bench;

std::string product_file(int lines, int price_shift) {
  std::string file =
      "\xEF\xBB\xBFnom;reference;prix_achat;prix_vente;prix_master;quantite;description\r\n";
  for (int i = 0; i < lines; ++i) {
    file += "\"Article n° " + std::to_string(i) + " ; qualité supérieure\";REF-" +
            std::to_string(100000 + i) + ";" + std::to_string(1000 + i % 500 + price_shift) +
            ";\"1 " + std::to_string(500 + i % 400 + price_shift) + "\";0;" +
            std::to_string(i % 90 + 1 + price_shift) + ";Importé pour la mesure\r\n";
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  std::string server = tobaro::testing::server_binary();
  int lines = 10000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--server") server = argv[i + 1];
    if (flag == "--lines") lines = std::stoi(argv[i + 1]);
  }

  bench::BenchService service(server, {"--log-level", "debug"});
  auto& client = service.client();
  const auto owner = bench::provision_owner(client);
  if (!owner) return 1;
  const auto general = client.get("/api/categories", owner->headers());
  const json categories = json::parse(general.body, nullptr, false);
  if (!categories.is_array() || categories.empty()) return 1;
  const std::string categorie = std::to_string(categories[0]["id"].get<std::int64_t>());

  struct Run {
    const char* name;
    std::string file;
    std::string expected;
  };
  const std::string n = std::to_string(lines);
  const std::vector<Run> runs{
      {"création", product_file(lines, 0), n + " produit(s) créé(s), 0 mis à jour, 0 inchangé(s)"},
      {"même fichier", product_file(lines, 0), "0 produit(s) créé(s), 0 mis à jour, " + n},
      {"tout modifié", product_file(lines, 7), "0 produit(s) créé(s), " + n + " mis à jour"},
  };
  bool correct = true;
  for (const Run& run : runs) {
    tobaro::testing::MultipartBody form;
    form.field("categorie_id", categorie);
    form.file("file", "produits.csv", "text/csv", run.file);
    tobaro::testing::HeaderList headers = owner->headers();
    headers.emplace_back("Content-Type", form.content_type());
    const auto started = Clock::now();
    const auto answer = client.request("POST", "/api/produits/import-csv", headers, form.body());
    const double client_ms =
        std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    const json body = json::parse(answer.body, nullptr, false);
    const std::string message = body.is_object() ? body.value("message", "") : answer.body;
    const bool ok = answer.status == 200 && message.find(run.expected) != std::string::npos;
    correct = correct && ok;
    // The service's own time, from its last log line for the import.
    const std::string log = service.process().output();
    const std::string marker = "POST /api/produits/import-csv → 200 (";
    const auto at = log.rfind(marker);
    const double service_ms =
        at == std::string::npos ? -1 : std::stod(log.substr(at + marker.size()));
    std::printf("%-13s %d lignes, %.1f Kio : au service %.0f ms, au client %.0f ms%s\n", run.name,
                lines, static_cast<double>(run.file.size()) / 1024, service_ms, client_ms,
                ok ? "" : (" — RÉPONSE INCORRECTE : " + message).c_str());
  }
  return correct ? 0 : 1;
}
