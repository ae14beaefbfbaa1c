// In-process cost of the global search, the customer list and the dashboards on a big shop:
// 20 000 products, 5 000 customers and 50 000 sales over 500 days (100 a day, so a full year
// of them), without the network. Searches cover a broad prefix, a narrow one, several words,
// a phone, an invoice number, a query that finds nothing and a one-letter query.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/seed.hpp"
#include "db/database.hpp"
#include "db/schema.hpp"
#include "domain/json.hpp"
#include "modules/customers/encoding.hpp"
#include "modules/customers/service.hpp"
#include "modules/dashboards/service.hpp"
#include "modules/search/encoding.hpp"
#include "modules/search/index.hpp"
#include "modules/search/service.hpp"
#include "modules/shops/service.hpp"
#include "util/time.hpp"
#include "util/zone_time.hpp"

namespace {

using namespace tobaro;

// Sizes of the seeded shop; at 100 sales a day the 50 000 sales go back 500 days from today.
constexpr int kProducts = 20000;
constexpr int kCustomers = 5000;
constexpr int kSales = 50000;
constexpr int kSalesPerDay = 100;

// The 50 words that product, customer and address names are built from.
constexpr const char* kWords[] = {
    "Riz",      "Huile",    "Sucre",    "Café",      "Thé",     "Lait",     "Savon",    "Pagne",
    "Wax",      "Bazin",    "Ciment",   "Clou",      "Tôle",    "Peinture", "Câble",    "Ampoule",
    "Batterie", "Chargeur", "Écouteur", "Téléphone", "Cahier",  "Stylo",    "Livre",    "Règle",
    "Farine",   "Sel",      "Poivre",   "Oignon",    "Tomate",  "Sardine",  "Biscuit",  "Jus",
    "Eau",      "Soda",     "Bonbon",   "Chaussure", "Sandale", "Chemise",  "Pantalon", "Robe",
    "Montre",   "Lunettes", "Sac",      "Valise",    "Matelas", "Natte",    "Seau",     "Bassine",
    "Marmite",  "Gobelet"};
// Element count of kWords, the modulus in every name pattern below.
constexpr int kWordCount = sizeof kWords / sizeof *kWords;

// A temporary database filled once with the big shop, plus the three services the benchmarks call
// on it.
struct BigShop {
  std::filesystem::path dir;
  std::unique_ptr<db::Database> db;
  std::unique_ptr<search::SearchService> search;
  std::unique_ptr<customers::CustomerService> customers;
  std::unique_ptr<dashboards::DashboardService> dashboards;
  std::int64_t shop = 0;
  std::string today;

  // The directory carries the process id, so concurrent runs of the benchmark each get their own
  // database.
  BigShop() {
    dir = std::filesystem::temp_directory_path() /
          ("tobaro-search-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    db = std::make_unique<db::Database>(db::DatabaseOptions{.path = dir / "db.sqlite"});
    db::migrate(*db, db::schema_migrations());
    app::seed_reference_data(*db);
    // The new shop's id is returned from the write and used by every benchmark.
    shop = db->write([](db::Connection& c) {
      c.exec("INSERT INTO accounts (name) VALUES ('Banc')");
      return shops::create_shop(c, 1, {.nom = "Boutique Banc", .nature_id = 1});
    });
    // Today as a day number since the Unix epoch; sales are dated backwards from it.
    const std::int64_t days = util::unix_now() / 86400;
    today = util::day_of_days(days);
    db->write([&](db::Connection& c) {
      c.exec(fmt::format(
          "INSERT INTO categories (boutique_id, nom, nom_cle) VALUES ({}, 'Banc', 'banc')", shop));
      const std::int64_t category = c.last_insert_rowid();
      // For i = 52 the name is "Article Sucre Huile qualité 3 n° 52": even i adds "Article",
      // kWords[52 % 50] and kWords[(52 / 50) % 50], then 52 % 7. The name is stored unchanged as
      // nom_cle too.
      for (int i = 0; i < kProducts; ++i) {
        // Two words of the list, a grade, half of them "Article", and a number.
        const std::string nom =
            fmt::format("{}{} {} qualité {} n° {}", i % 2 == 0 ? "Article " : "",
                        kWords[i % kWordCount], kWords[(i / kWordCount) % kWordCount], i % 7, i);
        c.exec(
            fmt::format("INSERT INTO produits (boutique_id, categorie_id, nom, nom_cle, reference, "
                        "reference_cle) VALUES ({}, {}, '{}', '{}', 'REF-{}', 'ref-{}')",
                        shop, category, nom, nom, i, i));
        // Quantity (i mod 13) * 1000 thousandths, so 0 to 12 units; sale price 500 plus 100 per
        // step of i mod 100, e.g. i = 52 gives 5 700; purchase price fixed at 400.
        c.exec(fmt::format(
            "INSERT INTO stocks (produit_id, boutique_id, quantite_milliemes, prix_vente, "
            "prix_achat) VALUES ({}, {}, {}, {}, {})",
            c.last_insert_rowid(), shop, (i % 13) * 1000, 500 + i % 100 * 100, 400));
      }
      // Customer i gets phone "70 aa bb cc" from the digits of i, e.g. i = 1234 gives "70 00 12
      // 34" with key "22370001234", and an address word that changes every seven customers.
      for (int i = 0; i < kCustomers; ++i) {
        c.exec(fmt::format(
            "INSERT INTO clients (boutique_id, nom, telephone, telephone_cle, adresse) "
            "VALUES ({}, 'Client {} {}', '70 {:02} {:02} {:02}', '22370{:06}', 'Quartier {}')",
            shop, kWords[i % kWordCount], i, i / 10000 % 100, i / 100 % 100, i % 100, i,
            kWords[(i / 7) % kWordCount]));
      }
      // Sale i falls i/100 days before today, with a total between 5 000 and 23 000. Every fourth
      // sale is on credit, and every eighth is left with 1 000 owing and gets status credit. The
      // other credit sales are marked paid, and every fiftieth sale is cancelled whatever its
      // payment.
      for (int i = 0; i < kSales; ++i) {
        const std::string day = util::day_of_days(days - i / kSalesPerDay);
        const int total = 5000 + (i % 37) * 500;
        const bool credit = i % 4 == 0;
        const int restant = credit && i % 8 == 0 ? total - 1000 : 0;
        const char* statut = i % 50 == 0 ? "annulee" : restant > 0 ? "credit" : "payee";
        // A third of the sales have no customer; the rest point at customer ids 1 to 5 000. Times
        // fall between 07:00 and 20:59.
        c.exec(fmt::format(
            "INSERT INTO ventes (boutique_id, user_id, client_id, client_nom, client_numero, "
            "date_vente, montant_total, type_paiement, moyen_paiement, montant_avance, "
            "montant_restant, statut) VALUES ({}, NULL, {}, 'Client', '', "
            "'{}T{:02}:{:02}:00.000Z', {}, '{}', 'especes', 0, {}, '{}')",
            shop, i % 3 == 0 ? "NULL" : std::to_string(1 + i % kCustomers), day, 7 + i % 14, i % 60,
            total, credit ? "credit" : "contant", restant, statut));
        const std::int64_t vente = c.last_insert_rowid();
        // One line per sale, on product id 1 + i mod 20 000, one unit at the sale's total.
        c.exec(fmt::format(
            "INSERT INTO detail_ventes (vente_id, produit_id, nom_produit, quantite_milliemes, "
            "quantite_initiale, prix_base, prix_unitaire, montant_total) "
            "VALUES ({}, {}, 'Article', 1000, 1000, {}, {}, {})",
            vente, 1 + i % kProducts, total, total, total));
        // The invoice reuses the sale id, so sale 25000 dated in 2025 is numbered FAC-2025-25000,
        // the form the facture search queries.
        c.exec(fmt::format(
            "INSERT INTO factures (id, boutique_id, numero, date_facture) VALUES ({}, {}, "
            "'FAC-{}-{:05d}', '{}')",
            vente, shop, day.substr(0, 4), vente, day));
      }
      // The search index is rebuilt once every row is in, before the services are created.
      search::reindex_shop(c, shop);
    });
    search = std::make_unique<search::SearchService>(*db);
    customers = std::make_unique<customers::CustomerService>(*db);
    dashboards = std::make_unique<dashboards::DashboardService>(*db);
  }
  // Services are released before the database they use, then the directory is removed with errors
  // ignored.
  ~BigShop() {
    search.reset();
    customers.reset();
    dashboards.reset();
    db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

// Built on first use, before the first timed loop, and shared by every benchmark, so seeding cost
// stays out of the measurements.
BigShop& shared_shop() {
  static BigShop shop;
  return shop;
}

// Times one search plus its JSON encoding; the query is parsed once outside the loop. The counter
// reports how many products, customers and invoices the last iteration found.
void Search(benchmark::State& state, const char* q) {
  BigShop& s = shared_shop();
  const auto query = search::read_query(q, "");
  std::int64_t found = 0;
  for (auto _ : state) {
    const search::Results results = s.search->search(s.shop, *query);
    const std::string text = domain::dump_json(search::results_to_json(results));
    benchmark::DoNotOptimize(text);
    found = static_cast<std::int64_t>(results.produits.size() + results.clients.size() +
                                      results.factures.size());
  }
  state.counters["resultats"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(Search, article_prefixe_large, "ar")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, article, "article")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, riz, "riz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, cafe_sucre, "cafe sucre")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, trois_mots, "article riz qualite 3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, reference, "#ref-1234")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, client, "@client 12")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, telephone, "70 01")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, facture, "FAC-2025-25000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, rien, "zzzzzz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, une_lettre, "a")->Unit(benchmark::kMillisecond);

// Times listing the shop's customers and encoding them as JSON.
void CustomerList(benchmark::State& state) {
  BigShop& s = shared_shop();
  for (auto _ : state) {
    const std::string text =
        domain::dump_json(customers::customers_to_json(s.customers->list(s.shop)));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(CustomerList)->Unit(benchmark::kMillisecond);

// Times one dashboard query per case: 0, 1 and 2 ask for the day, month and year period with zero
// in the unused fields, 3 the summary, any other value the recent sales. The counter keeps the
// last figure returned.
void Dashboard(benchmark::State& state, int which) {
  BigShop& s = shared_shop();
  // Year, month and day cut from today's YYYY-MM-DD string.
  const int annee = std::stoi(s.today.substr(0, 4));
  const int mois = std::stoi(s.today.substr(5, 2));
  const int jour = std::stoi(s.today.substr(8, 2));
  std::int64_t nombre = 0;
  for (auto _ : state) {
    switch (which) {
      case 0:
        nombre = s.dashboards->period(s.shop, {annee, mois, jour}).nombre;
        break;
      case 1:
        nombre = s.dashboards->period(s.shop, {annee, mois, 0}).nombre;
        break;
      case 2:
        nombre = s.dashboards->period(s.shop, {annee, 0, 0}).nombre;
        break;
      case 3:
        nombre = s.dashboards->summary(s.shop).produit_count;
        break;
      default:
        nombre = static_cast<std::int64_t>(s.dashboards->recent(s.shop).size());
    }
    benchmark::DoNotOptimize(nombre);
  }
  state.counters["nombre"] = static_cast<double>(nombre);
}
BENCHMARK_CAPTURE(Dashboard, jour, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Dashboard, mois, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Dashboard, annee, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Dashboard, resume, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Dashboard, ventes_recentes, 4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
