// In-process cost of GET /api/produits for a shop of 20 000 products, without the network:
// the read snapshot, the one joined query and the hand-written JSON of the whole answer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/seed.hpp"
#include "catalogue_seed.hpp"
#include "db/database.hpp"
#include "db/schema.hpp"
#include "modules/catalog/product_routes.hpp"
#include "modules/shops/service.hpp"

namespace {

using namespace tobaro;

// A temporary database holding one shop with the seeded catalogue, and a ProductService over it.
// It is built once and removed at exit.
struct Catalogue {
  std::filesystem::path dir;
  std::unique_ptr<db::Database> db;
  std::shared_ptr<catalog::ProductService> service;
  std::int64_t shop = 0;

  explicit Catalogue(int products) {
    // The process id keeps concurrent runs out of each other's directories.
    dir = std::filesystem::temp_directory_path() /
          ("tobaro-catalogue-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    db = std::make_unique<db::Database>(db::DatabaseOptions{.path = dir / "db.sqlite"});
    db::migrate(*db, db::schema_migrations());
    app::seed_reference_data(*db);
    // The account row is inserted first because create_shop is given account id 1.
    shop = db->write([](db::Connection& c) {
      c.exec("INSERT INTO accounts (name) VALUES ('Banc')");
      return shops::create_shop(c, 1, {.nom = "Boutique Banc", .nature_id = 1});
    });
    // Seeds through its own SQLite connection on the same file. This runs after the shop exists,
    // so its id can be used.
    bench::seed_catalogue((dir / "db.sqlite").string(), shop, products);
    // The picture store points at a directory inside the temporary one, so it is removed with it.
    service = std::make_shared<catalog::ProductService>(
        *db, std::make_shared<catalog::PictureStore>(dir / "public", "http://127.0.0.1:8001"));
  }
  // The database is closed before its directory is removed.
  ~Catalogue() {
    db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

// A function-local static: the first benchmark to run pays for the seeding, outside its timed
// loop, and both benchmarks then share the same catalogue.
Catalogue& shared_catalogue() {
  static Catalogue catalogue(20000);
  return catalogue;
}

void ListProducts(benchmark::State& state) {
  Catalogue& catalogue = shared_catalogue();
  // The request is built once, outside the loop: an admin with every permission on the seeded
  // shop, so each iteration times only the listing.
  http::Request request = http::Request::make("GET", "/api/produits");
  request.auth = http::AuthContext{
      .user_id = 1,
      .role = http::Role::admin,
      .permissions = {http::kAllPermissions.begin(), http::kAllPermissions.end()}};
  request.boutique_id = catalogue.shop;
  std::size_t bytes = 0;
  for (auto _ : state) {
    http::Response response =
        catalog::product_list_response(*catalogue.service, request, catalog::ProductState::live);
    bytes = response.body.size();
    benchmark::DoNotOptimize(response);
  }
  // The size of the last answer, reported as the run's byte counter.
  state.counters["octets"] = static_cast<double>(bytes);
}
BENCHMARK(ListProducts)->Unit(benchmark::kMillisecond)->MinTime(3);

// The read alone, every row visited but nothing written: the share of SQLite in the above.
void ScanProducts(benchmark::State& state) {
  Catalogue& catalogue = shared_catalogue();
  std::int64_t sum = 0;
  for (auto _ : state) {
    // The row callback only adds up quantities, so no output cost enters; the sum is kept alive
    // below so the scan is not optimised away.
    catalogue.service->scan(
        catalogue.shop, catalog::ProductState::live, [](std::size_t) {},
        [&](const catalog::ProductRow& row) { sum += row.quantite; });
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(ScanProducts)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
