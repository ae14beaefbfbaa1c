// Recording sales against the real service: amounts recomputed on our side, stock taken in
// the sale's own transaction, one balanced entry per firm sale on the accounts of its payment
// method, offline records drained once and only once.
#include <gtest/gtest.h>

#include <barrier>
#include <map>
#include <thread>

#include "support/catalogue_calls.hpp"
#include "support/sale_records.hpp"
#include "support/temp_dir.hpp"

namespace tobaro::testing {
namespace {

// Fixture rebuilt by gtest for every test, so each test starts from a service holding only the
// first owner and its boutique. admin_ is that owner's session with the boutique id. Every request
// uses it unless a test logs in someone else.
class SaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = service_.create_first_owner();
    admin_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
  }

  // One cart line as the generic screen sends it (the embedded product is its stale copy).
  static json line(std::int64_t id, std::int64_t prix, int quantite, std::int64_t surplus = 0,
                   std::int64_t remise = 0) {
    // The embedded product claims a stock of 999 and the name "copie". The tests show that the
    // server checks its own stock instead, and quotes that name only when the id is unknown.
    return cart_line({{"id", id}, {"nom", "copie"}, {"stock", {{"quantite", 999}}}}, prix, quantite,
                     surplus, remise);
  }

  static json sale(const std::vector<json>& lines, std::int64_t total,
                   const json& extra = json::object()) {
    // update() overwrites cash_sale's keys with those in extra. This lets a test change the
    // payment type, discount or date of an otherwise default cash sale.
    json body = cash_sale(lines, total, today());
    body.update(extra);
    return body;
  }

  static std::string today() { return utc_now("%Y-%m-%d"); }

  json stock_of(std::int64_t id) {
    // Read through the catalogue API rather than SQL, so it shows what a client would see. The
    // json result compares directly with integers.
    return find_in_catalogue(service_, admin_, id)["stock"]["quantite"];
  }

  std::int64_t posted(std::int64_t vente_id, const std::string& compte, const std::string& side) {
    // side is spliced in as a column name, "debit" or "credit". Lines are summed over the entries
    // whose source is this sale, and COALESCE turns an account with no line into 0 rather than
    // NULL.
    return service_.sql_number(
        "SELECT COALESCE(SUM(l." + side +
        "), 0) FROM ecriture_lignes l JOIN comptes c ON c.id = l.compte_id JOIN ecritures e ON "
        "e.id = l.ecriture_id WHERE e.source_type = 'vente' AND e.source_id = " +
        std::to_string(vente_id) + " AND c.numero = '" + compte + "'");
  }

  std::int64_t written() {
    // Row total across every table a sale writes to. An unchanged value after a refused request
    // proves nothing was stored anywhere, which one table alone would not show.
    return count_rows(service_, "ventes") + count_rows(service_, "detail_ventes") +
           count_rows(service_, "factures") + count_rows(service_, "clients") +
           count_rows(service_, "ecritures", "source_type = 'vente'") +
           count_rows(service_, "mouvements_stock", "type = 'vente'");
  }

  TestService service_;
  Owner owner_;
  Caller admin_;
};

TEST_F(SaleTest, TotalIsRecomputedAndAMismatchAboveOneFrancIsRefused) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "10", "1500", "1000");
  // Gross 2 × (1500 + 100) = 3200, discount 2 × 50 + 30 = 130, net 3070.
  const std::vector<json> lines{line(riz, 1500, 2, 100, 50)};
  // Sale-level remise and surplus that match the line sums: 2 × 50 + 30 = 130, and 2 × 100 = 200.
  const json discount{{"remise", 130}, {"surplus", 200}};

  // 3072 is 2 F above the recomputed net of 3070, beyond the one-franc tolerance, so it is
  // refused.
  const auto refused = service_.post("/api/ventes", sale(lines, 3072, discount), admin_);
  EXPECT_EQ(refused.status, 422) << refused.raw;
  EXPECT_EQ(refused.message(), "Le montant total ne correspond pas au détail de la vente.");
  EXPECT_EQ(written(), 0);
  EXPECT_EQ(stock_of(riz), 10);

  // A price outside the product's list and an empty cart are refused too.
  EXPECT_EQ(service_.post("/api/ventes", sale({line(riz, 900, 1)}, 900), admin_).status, 422);
  const auto empty = service_.post("/api/ventes", sale({}, 0), admin_);
  EXPECT_EQ(empty.status, 422);
  EXPECT_EQ(empty.message(), "Le panier est vide");

  // 3071 is one franc off the net and goes through; the stored total below is the recomputed 3070,
  // not the amount sent.
  const auto done = service_.post("/api/ventes", sale(lines, 3071, discount), admin_);
  ASSERT_EQ(done.status, 201) << done.raw;
  EXPECT_EQ(done.message(), "Vente enregistrée avec succès");
  const std::int64_t id = done.body["venteID"];
  // The invoice carries the same id as the sale.
  EXPECT_EQ(done.body["factID"], id);
  EXPECT_EQ(
      service_.sql_number("SELECT montant_total FROM ventes WHERE id = " + std::to_string(id)),
      3070);
  // The purchase price stored on the line is the product's 1000, not a value from the cart.
  EXPECT_EQ(service_.sql_number("SELECT prix_achat FROM detail_ventes WHERE vente_id = " +
                                std::to_string(id)),
            1000);
  EXPECT_EQ(count_rows(service_, "factures", "id = " + std::to_string(id)), 1);
  // 10 − 2 = 8, taken in the same request as the sale.
  EXPECT_EQ(stock_of(riz), 8);
}

TEST_F(SaleTest, OversellingIsRefusedOnlineAndAcceptedFromTheOfflineQueue) {
  const std::int64_t sucre = create_product(service_, admin_, "Sucre", "2", "500", "400");

  // 3 units asked against 2 in stock. The message names the product and the quantity available,
  // and nothing is written.
  const auto refused = service_.post("/api/ventes", sale({line(sucre, 500, 3)}, 1500), admin_);
  EXPECT_EQ(refused.status, 422) << refused.raw;
  EXPECT_EQ(refused.message(), "Stock insuffisant pour « Sucre » (disponible : 2).");
  EXPECT_EQ(written(), 0);
  EXPECT_EQ(stock_of(sucre), 2);

  // The same cart from the offline queue is recorded anyway and the stock goes to 2 − 3 = −1. The
  // queue records what was already sold and does not refuse it for lack of stock.
  json queued = sale({line(sucre, 500, 3)}, 1500);
  queued["offline_id"] = "off_1_abc";
  // The record names the boutique it belongs to. A record naming another boutique is refused in a
  // later test.
  queued["boutique_id"] = owner_.boutique_id;
  const auto synced = service_.post("/api/ventes/sync-offline", {{"ventes", {queued}}}, admin_);
  ASSERT_EQ(synced.status, 200) << synced.raw;
  ASSERT_EQ(synced.body["synced"].size(), 1u) << synced.raw;
  EXPECT_EQ(synced.body["errors"].size(), 0u);
  EXPECT_EQ(stock_of(sucre), -1);
}

TEST_F(SaleTest, EachPaymentMethodPostsABalancedEntryOnItsAccounts) {
  const std::int64_t huile = create_product(service_, admin_, "Huile", "100", "2000", "1500");
  // Gross 3 × 2100 = 6300 (base 6000, surplus 300), discount 300, net 6000.
  const std::vector<json> lines{line(huile, 2000, 3, 100, 100)};
  struct Case {
    std::string type, moyen;
    std::int64_t avance;
    std::vector<std::pair<std::string, std::int64_t>> debits;
  };
  // Expected debit accounts per payment method; "om" lands where "orange_money" does. With an
  // advance of 2500, the debt account gets 6000 − 2500 = 3500 and the advance goes to the account
  // especes uses.
  const std::vector<Case> cases{
      {"contant", "especes", 0, {{"571", 6000}}},
      {"contant", "wave", 0, {{"5521", 6000}}},
      {"contant", "orange_money", 0, {{"5522", 6000}}},
      {"contant", "om", 0, {{"5522", 6000}}},
      {"contant", "moov_money", 0, {{"5523", 6000}}},
      {"contant", "carte", 0, {{"521", 6000}}},
      {"credit", "credit", 0, {{"411", 6000}}},
      {"credit", "credit", 2500, {{"411", 3500}, {"571", 2500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moyen + " " + std::to_string(c.avance));
    const auto done = service_.post("/api/ventes",
                                    sale(lines, 6000,
                                         {{"remise", 300},
                                          {"type_paiement", c.type},
                                          {"moyen_paiement", c.moyen},
                                          {"montant_avance", c.avance}}),
                                    admin_);
    ASSERT_EQ(done.status, 201) << done.raw;
    const std::int64_t id = done.body["venteID"];
    for (const auto& [compte, amount] : c.debits) EXPECT_EQ(posted(id, compte, "debit"), amount);
    // Whatever the method, the discount of 300 is debited to 7019, the net 6000 is credited to
    // 701, and the surplus of 300 to 7018. With the 6000 of payment debits, both sides reach 6300,
    // as the next two checks confirm.
    EXPECT_EQ(posted(id, "7019", "debit"), 300);
    EXPECT_EQ(posted(id, "701", "credit"), 6000);
    EXPECT_EQ(posted(id, "7018", "credit"), 300);
    const std::string entry =
        "(SELECT id FROM ecritures WHERE source_type = 'vente' AND "
        "source_id = " +
        std::to_string(id) + ")";
    EXPECT_EQ(service_.sql_number("SELECT SUM(debit) - SUM(credit) FROM ecriture_lignes "
                                  "WHERE ecriture_id = " +
                                  entry),
              0);
    EXPECT_EQ(
        service_.sql_number("SELECT SUM(debit) FROM ecriture_lignes WHERE ecriture_id = " + entry),
        6300);
    if (c.type == "credit") {
      // A credit sale keeps what is still owed, 6000 − 2500 = 3500 with the advance, and it gets a
      // due date.
      EXPECT_EQ(service_.sql_number("SELECT montant_restant FROM ventes WHERE id = " +
                                    std::to_string(id)),
                6000 - c.avance);
      EXPECT_EQ(count_rows(service_, "ventes",
                           "id = " + std::to_string(id) +
                               " AND statut = 'credit' AND date_echeance IS NOT NULL"),
                1);
    }
  }
  // A debt needs a debtor: a credit sale to a name creates the customer, a cash sale to a
  // name does not, and a later sale to the same phone finds the customer again.
  const auto to_moussa = [&](const std::string& type, const std::string& phone) {
    // Same cart to one name, with an empty payment method. Returns the linked customer id, or 0
    // when none is linked.
    const auto done = service_.post("/api/ventes",
                                    sale(lines, 6000,
                                         {{"remise", 300},
                                          {"type_paiement", type},
                                          {"moyen_paiement", ""},
                                          {"client_nom", "Moussa Traoré"},
                                          {"client_numero", phone}}),
                                    admin_);
    EXPECT_EQ(done.status, 201) << done.raw;
    return service_.sql_number("SELECT COALESCE(client_id, 0) FROM ventes WHERE id = " +
                               done.body["venteID"].dump());
  };
  // Cash to a name alone links nobody; the credit sale then creates Moussa, and a later cash sale
  // to that name finds him. A phone makes a second customer even under the same name.
  // "22370000002" finds that customer again, since both phones give the same digits, leaving 2
  // customers.
  EXPECT_EQ(to_moussa("contant", ""), 0);
  const std::int64_t moussa = to_moussa("credit", "");
  EXPECT_NE(moussa, 0);
  EXPECT_EQ(to_moussa("contant", ""), moussa);
  const std::int64_t by_phone = to_moussa("contant", "+223 70 00 00 02");
  EXPECT_EQ(to_moussa("credit", "22370000002"), by_phone);
  EXPECT_EQ(count_rows(service_, "clients"), 2);

  // The advance cannot exceed what is owed, online.
  const auto refused = service_.post("/api/ventes",
                                     sale(lines, 6000,
                                          {{"remise", 300},
                                           {"type_paiement", "credit"},
                                           {"moyen_paiement", "credit"},
                                           {"montant_avance", 6001}}),
                                     admin_);
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.message(), "L'avance ne peut pas dépasser le montant total");
}

TEST_F(SaleTest, ProformaTakesNoStockAndPostsNothing) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "1", "1500", "1000");
  // Five units of a product with one in stock: a pro-forma is accepted anyway, takes no stock and
  // gets no invoice.
  const auto done = service_.post(
      "/api/ventes", sale({line(riz, 1500, 5)}, 7500, {{"is_proforma", true}}), admin_);
  ASSERT_EQ(done.status, 201) << done.raw;
  EXPECT_EQ(done.message(), "Bordereau / Pro-forma généré");
  EXPECT_TRUE(done.body["factID"].is_null());
  EXPECT_EQ(stock_of(riz), 1);
  EXPECT_EQ(count_rows(service_, "ecritures", "source_type = 'vente'"), 0);
  // The whole 7500 is kept as outstanding on the pro-forma row.
  EXPECT_EQ(count_rows(service_, "ventes", "statut = 'proforma' AND montant_restant = 7500"), 1);

  // The accountant does not sell.
  service_.create_user("compta@exemple.com", "comptable", owner_.boutique_id);
  // Logged in for the same boutique, so the 403 comes from the role given at creation and not from
  // the boutique.
  const Caller comptable{service_.login("compta@exemple.com", "secret-123"), owner_.boutique_id};
  EXPECT_EQ(service_.post("/api/ventes", sale({line(riz, 1500, 1)}, 1500), comptable).status, 403);
}

TEST_F(SaleTest, AReplayedOfflineSaleIsAnsweredAgainNotRecordedTwice) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "10", "1500", "1000");
  json first = sale({line(riz, 1500, 2)}, 3000);
  first["offline_id"] = "off_1700000000000_a1b2c3";
  // Product id −4 does not exist. The error quotes the name from the embedded copy, "copie".
  json unknown = sale({line(-4, 1500, 1)}, 1500);
  unknown["offline_id"] = "off_1700000000001_zzz";

  // One batch with a good and a bad record. The good one is recorded and the bad one lands in
  // errors under its offline_id; neither stops the other.
  const auto once =
      service_.post("/api/ventes/sync-offline", {{"ventes", {first, unknown}}}, admin_);
  ASSERT_EQ(once.status, 200) << once.raw;
  ASSERT_EQ(once.body["synced"].size(), 1u) << once.raw;
  const json recorded = once.body["synced"][0];
  EXPECT_EQ(recorded["offline_id"], "off_1700000000000_a1b2c3");
  EXPECT_EQ(recorded["duplicate"], false);
  ASSERT_EQ(once.body["errors"].size(), 1u);
  EXPECT_EQ(once.body["errors"][0]["offline_id"], "off_1700000000001_zzz");
  EXPECT_EQ(once.body["errors"][0]["message"], "Produit introuvable : copie");
  // A sync answer has no top-level message, only its synced and errors lists.
  EXPECT_FALSE(once.body.contains("message"));

  // The answer was lost: the device sends the same queue again.
  const auto again = service_.post("/api/ventes/sync-offline", {{"ventes", {first}}}, admin_);
  ASSERT_EQ(again.status, 200) << again.raw;
  ASSERT_EQ(again.body["synced"].size(), 1u);
  EXPECT_EQ(again.body["synced"][0]["vente_id"], recorded["vente_id"]);
  EXPECT_EQ(again.body["synced"][0]["duplicate"], true);
  // Counts and stock are unchanged since the first sync: one sale, one entry, and 10 − 2 = 8 in
  // stock.
  EXPECT_EQ(count_rows(service_, "ventes"), 1);
  EXPECT_EQ(count_rows(service_, "ecritures", "source_type = 'vente'"), 1);
  EXPECT_EQ(stock_of(riz), 8);

  // A record of another shop is not taken into this one.
  json foreign = sale({line(riz, 1500, 1)}, 1500);
  foreign["offline_id"] = "off_2";
  // A boutique id 100 above the caller's: the record is refused into errors and nothing is synced.
  foreign["boutique_id"] = owner_.boutique_id + 100;
  const auto other = service_.post("/api/ventes/sync-offline", {{"ventes", {foreign}}}, admin_);
  EXPECT_EQ(other.body["synced"].size(), 0u);
  EXPECT_EQ(other.body["errors"].size(), 1u);
}

// The sale screen names every sale before its first send. When our answer is lost the till
// queues the same record and synchronises it later, or simply sends it again: whichever way
// it comes back, the sale exists once and the caller learns which one it is.
TEST_F(SaleTest, ASaleNamedByTheTillIsRecordedOnceWhicheverWayItIsSentAgain) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "100", "1500", "1000");
  // Builds the same two-unit cart under a given offline_id, so two sends with one id describe the
  // same sale.
  const auto named = [&](const std::string& offline_id) {
    json body = sale({line(riz, 1500, 2)}, 3000);
    body["offline_id"] = offline_id;
    return body;
  };
  const auto online = [&](const std::string& offline_id) {
    return service_.post("/api/ventes", named(offline_id), admin_);
  };
  // Sends one record through the queue and returns its synced entry, or a null json when it was
  // not synced.
  const auto synced = [&](const std::string& offline_id) {
    const auto answer =
        service_.post("/api/ventes/sync-offline", {{"ventes", {named(offline_id)}}}, admin_);
    EXPECT_EQ(answer.status, 200) << answer.raw;
    EXPECT_EQ(answer.body["errors"].size(), 0u) << answer.raw;
    return answer.body["synced"].size() == 1 ? answer.body["synced"][0] : json();
  };

  // Online, then the queue replays it.
  const auto first = online("off_1_enligne");
  ASSERT_EQ(first.status, 201) << first.raw;
  // A first online send carries no duplicate key at all.
  EXPECT_FALSE(first.body.contains("duplicate"));
  const std::int64_t id = first.body["venteID"];
  const json replay = synced("off_1_enligne");
  // The queue answer repeats the id under vente_id, venteID and factID.
  EXPECT_EQ(replay["vente_id"], id);
  EXPECT_EQ(replay["venteID"], id);
  EXPECT_EQ(replay["factID"], id);
  EXPECT_EQ(replay["duplicate"], true);

  // Online twice: the repeat answers the same sale, 200, same shape.
  const auto repeat = online("off_1_enligne");
  // A repeat online answers 200 instead of 201 with the same message, so the till can tell a new
  // sale from a known one.
  ASSERT_EQ(repeat.status, 200) << repeat.raw;
  EXPECT_EQ(repeat.message(), "Vente enregistrée avec succès");
  EXPECT_EQ(repeat.body["venteID"], id);
  EXPECT_EQ(repeat.body["factID"], id);
  EXPECT_EQ(repeat.body["duplicate"], true);

  // Synchronised first, then sent online.
  const json queued = synced("off_2_file");
  EXPECT_EQ(queued["duplicate"], false);
  const auto late = online("off_2_file");
  ASSERT_EQ(late.status, 200) << late.raw;
  EXPECT_EQ(late.body["venteID"], queued["vente_id"]);
  EXPECT_EQ(late.body["duplicate"], true);

  // Two names give two sales, so each table holds two sale rows and the stock is 100 − 2 × 2 = 96.
  EXPECT_EQ(count_rows(service_, "ventes"), 2);
  EXPECT_EQ(count_rows(service_, "factures"), 2);
  EXPECT_EQ(count_rows(service_, "mouvements_stock", "type = 'vente'"), 2);
  EXPECT_EQ(count_rows(service_, "ecritures", "source_type = 'vente'"), 2);
  EXPECT_EQ(stock_of(riz), 96);

  // A name the queue would refuse is refused at the till too, rather than dropped.
  for (const json& bad : {json(""), json("   "), json(12), json(std::string(101, 'x'))}) {
    SCOPED_TRACE(bad.dump().substr(0, 20));
    json body = named("x");
    body["offline_id"] = bad;
    const auto refused = service_.post("/api/ventes", body, admin_);
    EXPECT_EQ(refused.status, 422) << refused.raw;
    EXPECT_TRUE(refused.body["errors"].contains("offline_id")) << refused.raw;
  }
  EXPECT_EQ(count_rows(service_, "ventes"), 2);
}

// Two threads send the same named sale at once, for ten rounds, each round under its own id.
TEST_F(SaleTest, TwoSendsOfOneNamedSaleRacingRecordItOnce) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "100", "1500", "1000");
  constexpr int kRounds = 10;
  // Indexed by thread: each thread writes only its own vectors, and they are read only after both
  // joins.
  std::vector<int> statuses[2];
  std::vector<std::int64_t> ids[2];
  // Both threads wait here each round, so the two requests of a round leave together.
  std::barrier start(2);
  const auto till = [&](int which) {
    HttpClient client(service_.port());
    const HeaderList headers{{"Authorization", "Bearer " + admin_.token},
                             {"X-Boutique-Id", std::to_string(owner_.boutique_id)},
                             {"Content-Type", "application/json"}};
    for (int round = 0; round < kRounds; ++round) {
      json body = sale({line(riz, 1500, 1)}, 1500);
      body["offline_id"] = "off_course_" + std::to_string(round);
      start.arrive_and_wait();
      const HttpResponse answer = client.request("POST", "/api/ventes", headers, body.dump());
      statuses[which].push_back(answer.status);
      // Parsed without exceptions. A body that is not an object with venteID records 0, which the
      // checks below reject.
      const json parsed = json::parse(answer.body, nullptr, false);
      ids[which].push_back(parsed.is_object() && parsed.contains("venteID")
                               ? parsed["venteID"].get<std::int64_t>()
                               : 0);
    }
  };
  std::thread a(till, 0);
  std::thread b(till, 1);
  a.join();
  b.join();
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // One of the two made the sale, the other was told it exists.
    EXPECT_EQ(std::min(statuses[0][round], statuses[1][round]), 200);
    EXPECT_EQ(std::max(statuses[0][round], statuses[1][round]), 201);
    EXPECT_EQ(ids[0][round], ids[1][round]);
    EXPECT_NE(ids[0][round], 0);
  }
  // 10 sales and 10 movements, so the stock is 100 − 10 = 90.
  EXPECT_EQ(count_rows(service_, "ventes"), kRounds);
  EXPECT_EQ(count_rows(service_, "mouvements_stock", "type = 'vente'"), kRounds);
  EXPECT_EQ(stock_of(riz), 100 - kRounds);
}

// Two instances of the service on one database (the hosted edition behind its balancer), 16
// tills on each, all selling the last ten units: exactly ten sales go through, the stock ends
// at zero, never below, and every sale answered is stored once with its movement.
TEST_F(SaleTest, TwoInstancesSellingTheLastUnitsNeverOversell) {
  constexpr int kUnits = 10;
  constexpr int kTillsPerInstance = 16;
  // Ten units in stock for 32 buyers of one unit each.
  const std::int64_t riz = create_product(service_, admin_, "Riz", "10", "1500", "1000");
  TempDir storage;
  // A second server process on the same database, listening on a port the system picks (port 0),
  // with its own storage directory.
  ServerProcess second({"serve", "--listen", "127.0.0.1:0", "--database",
                        service_.database_argument(), "--storage", storage.path().string()});
  std::vector<int> statuses(2 * kTillsPerInstance);
  // All 32 tills are released together, so the requests overlap across both instances.
  std::barrier start(2 * kTillsPerInstance);
  const auto till = [&](int index) {
    // Even tills talk to the first instance and odd ones to the second.
    HttpClient client(index % 2 == 0 ? service_.port() : second.port());
    const HeaderList headers{{"Authorization", "Bearer " + admin_.token},
                             {"X-Boutique-Id", std::to_string(owner_.boutique_id)},
                             {"Content-Type", "application/json"}};
    json body = sale({line(riz, 1500, 1)}, 1500);
    // Each till has its own name, so no request duplicates another and only the stock can stop
    // them.
    body["offline_id"] = "derniere_unite_" + std::to_string(index);
    start.arrive_and_wait();
    statuses[index] = client.request("POST", "/api/ventes", headers, body.dump()).status;
  };
  std::vector<std::thread> tills;
  for (int i = 0; i < 2 * kTillsPerInstance; ++i) tills.emplace_back(till, i);
  for (auto& t : tills) t.join();

  int sold = 0;
  for (const int status : statuses) {
    // Each answer is either a sale or a refusal. The number of 201s must equal the ten units, and
    // the stock, sales, movements and invoices must all agree.
    EXPECT_TRUE(status == 201 || status == 422) << status;
    if (status == 201) ++sold;
  }
  EXPECT_EQ(sold, kUnits);
  EXPECT_EQ(stock_of(riz), 0);
  EXPECT_EQ(count_rows(service_, "ventes"), kUnits);
  EXPECT_EQ(count_rows(service_, "mouvements_stock", "type = 'vente'"), kUnits);
  EXPECT_EQ(count_rows(service_, "factures"), kUnits);
}

// Sums past the 64-bit range used to wrap: lines adding up to 2^64 + 1 000 FCFA were recorded
// as a 1 000 F sale. What does not fit, or exceeds what one ledger line may carry, is refused
// with the same French answer online and in the offline report, and nothing of it is written.
TEST_F(SaleTest, AmountsThatDoNotFitAreRefusedNeverWrapped) {
  constexpr std::int64_t kPrice = 10'000'000'000;  // the catalogue's highest price
  const std::int64_t lingot =
      create_product(service_, admin_, "Lingot", "1000000000", std::to_string(kPrice), "1000");
  const auto lines = [&](int count, std::int64_t prix, int quantite, std::int64_t surplus = 0) {
    // count identical lines of the lingot at prix × quantite, with an optional surplus per unit.
    return std::vector<json>(count, line(lingot, prix, quantite, surplus));
  };
  const auto joined = [](std::vector<json> a, const std::vector<json>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  constexpr std::int64_t kTera = 1'000'000'000'000;
  // 18 × 10^18 + 446 744 073 709 × 10^6 + 552 616 = 2^64 + 1 000.
  const std::vector<json> wraps_to_1000 =
      joined(joined(lines(18, kTera, 1'000'000), lines(1, 446'744'073'709, 1'000'000)),
             lines(1, 552'616, 1));

  struct Case {
    std::string label;
    bool online;
    std::vector<json> lines;
    std::int64_t total;
    bool recorded;
  };
  // The ceiling is 10^15 F per sale: kTera × 1000 = 10^15 is kept, and one franc more is refused.
  // A line of 10^12 × 10^6 = 10^18 is refused, whether it comes from the price or the surplus, and
  // so is the wrapping cart. Online, 10^10 × 10^6 = 10^16 is refused, and 1000 such lines make
  // 10^19, past the signed 64-bit maximum of about 9.22 × 10^18. The queue cases are priced at
  // kTera, off the list, which only the queue accepts.
  const std::vector<Case> cases{
      {"file : 2^64 + 1 000", false, wraps_to_1000, 1000, false},
      {"file : une ligne de 10^18", false, lines(1, kTera, 1'000'000), 0, false},
      {"file : supplément de 10^18", false, lines(1, 1, 1'000'000, kTera), 0, false},
      {"file : 10^15 tout juste", false, lines(1, kTera, 1000), 1'000'000'000'000'000, true},
      {"file : 10^15 + 1", false, joined(lines(1, kTera, 1000), lines(1, 1, 1)), 0, false},
      {"en ligne : 10^16", true, lines(1, kPrice, 1'000'000), 0, false},
      {"en ligne : 1 000 lignes de 10^16", true, lines(1000, kPrice, 1'000'000), 0, false},
      {"en ligne : 10^15 tout juste", true, lines(1, kPrice, 100'000), 1'000'000'000'000'000, true},
  };
  const std::string lead = "Les montants de cette vente dépassent la limite autorisée.";
  const std::string detail =
      "Le montant d'une vente ne peut pas dépasser 1\u202f000\u202f000\u202f000\u202f000\u202f000 "
      "FCFA.";
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::int64_t before = written();
    // The refused cases send a total of 0 or 1000, which does not match either. The expected
    // answer is still the amount-limit text, so that check is reported instead of the mismatch.
    json body = sale(c.lines, c.total, {{"montant_recu", 0}});
    if (c.online) {
      const auto answer = service_.post("/api/ventes", body, admin_);
      if (c.recorded) {
        EXPECT_EQ(answer.status, 201) << answer.raw.substr(0, 300);
      } else {
        EXPECT_EQ(answer.status, 422) << answer.raw.substr(0, 300);
        EXPECT_EQ(answer.message(), lead);
        EXPECT_EQ(answer.body["errors"]["montant_total"][0], detail) << answer.raw.substr(0, 300);
      }
    } else {
      // Each queued case gets a fresh offline_id, so none is answered as a duplicate of an earlier
      // case.
      body["offline_id"] = "off_grand_" + std::to_string(++n);
      const auto answer = service_.post("/api/ventes/sync-offline", {{"ventes", {body}}}, admin_);
      ASSERT_EQ(answer.status, 200) << answer.raw.substr(0, 300);
      if (c.recorded) {
        EXPECT_EQ(answer.body["synced"].size(), 1u) << answer.raw.substr(0, 300);
      } else {
        EXPECT_EQ(answer.body["synced"].size(), 0u) << answer.raw.substr(0, 300);
        ASSERT_EQ(answer.body["errors"].size(), 1u) << answer.raw.substr(0, 300);
        EXPECT_EQ(answer.body["errors"][0]["offline_id"], body["offline_id"]);
        EXPECT_EQ(answer.body["errors"][0]["message"], lead);
        EXPECT_EQ(answer.body["errors"][0]["errors"]["montant_total"][0], detail);
      }
    }
    if (!c.recorded) {
      EXPECT_EQ(written(), before);
    }
  }
  // Only the two cases at exactly 10^15 were kept.
  EXPECT_EQ(count_rows(service_, "ventes"), 2);
  EXPECT_EQ(count_rows(service_, "ventes", "montant_total = 1000000000000000"), 2);
}

// What a customer owes is added up checked too: a debt that no longer fits must not wrap
// below the ceiling and let a new credit through.
TEST_F(SaleTest, ADebtPastTheRangeRefusesTheCreditInsteadOfWrapping) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "100", "1500", "1000");
  // A credit sale of 1500 to Awa, found by phone, so every call reuses the same customer.
  const auto credit = [&] {
    return service_.post("/api/ventes",
                         sale({line(riz, 1500, 1)}, 1500,
                              {{"type_paiement", "credit"},
                               {"moyen_paiement", "credit"},
                               {"client_nom", "Awa"},
                               {"client_numero", "70000001"}}),
                         admin_);
  };
  ASSERT_EQ(credit().status, 201);
  // The ceiling is raised so it is not what refuses the next sale. The debt is then pushed to 807
  // below the signed 64-bit maximum, 9 223 372 036 854 775 807; adding 1500 would pass it.
  service_.sql("UPDATE clients SET plafond_credit = 1000000");
  service_.sql("UPDATE ventes SET montant_restant = 9223372036854775000");
  const std::int64_t before = written();
  const auto refused = credit();
  EXPECT_EQ(refused.status, 422) << refused.raw;
  // The refusal uses the amount-limit text, not the credit-ceiling one. The stock stays at 100 − 1
  // = 99 from the first sale.
  EXPECT_EQ(refused.message(), "Les montants de cette vente dépassent la limite autorisée.");
  EXPECT_EQ(written(), before);
  EXPECT_EQ(stock_of(riz), 99);
}

// A sale dated in a closed year: refused at the till, kept from the offline queue on its own
// day, marked, and posted today so that the closed books do not move.
TEST_F(SaleTest, AClosedYearRefusesOnlineSalesAndKeepsLateSynchronisedOnes) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "100", "1500", "1000");
  // The previous calendar year, created closed. The shop started with only the current year, so
  // the creation succeeds.
  const std::string closed = std::to_string(std::stoi(today().substr(0, 4)) - 1);
  const auto year = service_.post("/api/anneeVente",
                                  {{"annee", std::stoi(closed)}, {"is_active", false}}, admin_);
  ASSERT_EQ(year.status, 201) << year.raw;

  struct Case {
    bool online;
    std::string date;
    bool recorded;
    bool late;
  };
  // Online, a date in the closed year is refused, with or without a time, up to its last second.
  // From the queue the same kind of date is kept, and sales dated today pass both ways.
  const std::vector<Case> cases{
      {true, closed + "-06-15", false, false},
      {true, closed + "-12-31 23:59:59", false, false},
      {false, closed + "-06-15 10:00:00", true, true},
      {false, today(), true, false},
      {true, today() + " 08:00:00", true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date + (c.online ? " en ligne" : " synchronisée"));
    json body = sale({line(riz, 1500, 1)}, 1500, {{"date", c.date}});
    std::optional<std::int64_t> id;
    if (c.online) {
      const auto answer = service_.post("/api/ventes", body, admin_);
      if (c.recorded) {
        ASSERT_EQ(answer.status, 201) << answer.raw;
        id = answer.body["venteID"];
      } else {
        EXPECT_EQ(answer.status, 422) << answer.raw;
        EXPECT_EQ(answer.message(), "L'exercice " + closed + " est clôturé.");
      }
    } else {
      body["offline_id"] = "off_" + std::to_string(++n);
      const auto answer = service_.post("/api/ventes/sync-offline", {{"ventes", {body}}}, admin_);
      ASSERT_EQ(answer.status, 200) << answer.raw;
      ASSERT_EQ(answer.body["synced"].size(), 1u) << answer.raw;
      id = answer.body["synced"][0]["vente_id"];
    }
    if (!id) continue;
    const std::string where = "id = " + std::to_string(*id);
    // date_vente keeps the day the sale was made. late_sync is 1 only for the queued sale from the
    // closed year.
    EXPECT_EQ(count_rows(service_, "ventes",
                         where + " AND substr(date_vente, 1, 10) = '" + c.date.substr(0, 10) +
                             "' AND late_sync = " + (c.late ? "1" : "0")),
              1);
    // Every kept sale, the late one included, is posted with today's date.
    EXPECT_EQ(count_rows(service_, "ecritures",
                         "source_type = 'vente' AND source_id = " + std::to_string(*id) +
                             " AND date_ecriture = '" + today() + "'"),
              1);
  }
  // Three sales kept, nothing posted in the closed year, and the stock is 100 − 3 = 97.
  EXPECT_EQ(count_rows(service_, "ventes"), 3);
  EXPECT_EQ(count_rows(service_, "ecritures", "substr(date_ecriture, 1, 4) = '" + closed + "'"), 0);
  EXPECT_EQ(stock_of(riz), 97);
}

// Who a sale is linked to, in the order the sales are made: a phone finds or makes the
// customer (8 digits are a local number), a name alone only finds one unless a debt needs a
// debtor, and the placeholders never become customers.
TEST_F(SaleTest, SalesAreLinkedToCustomersByPhoneThenByName) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "100", "1500", "1000");
  struct Case {
    std::string type, nom, numero;
    std::string customer;  // "" none; otherwise a label for the customer expected
  };
  // "70 00 00 01" has 8 digits, so 223 is put in front, giving 22370000001; the next two phones
  // give the same key, hence one customer, awa. The placeholder names link nobody, even on credit
  // and even with a new phone. Yet "70-00-00-01" under ANONYME still finds Awa. Moussa is found by
  // name only once a credit sale has created him. Fatou's numbers are not 8 digits and keep their
  // digits, 002250102030405, both times.
  const std::vector<Case> cases{
      {"contant", "Awa Diallo", "70 00 00 01", "awa"},
      {"credit", "Awa D.", "+223 70000001", "awa"},
      {"contant", "Awa", "22370000001", "awa"},
      {"contant", "ANONYME", "", ""},
      {"credit", "Anonyme", "", ""},
      {"credit", "client vetement", "", ""},
      {"contant", "SESSION POMPE", "", ""},
      {"credit", "", "", ""},
      {"contant", "Session Pompe", "76 00 00 09", ""},
      {"contant", "ANONYME", "70-00-00-01", "awa"},
      {"contant", "Moussa Traoré", "", ""},
      {"credit", "Moussa Traoré", "", "moussa"},
      {"contant", "Moussa Traoré", "", "moussa"},
      {"contant", "Fatou", "00225 01 02 03 04 05", "fatou"},
      {"credit", "Fatou K.", "0022501020304 05", "fatou"},
  };
  // Maps a case label to the id first linked under it, so later cases can check they reuse it.
  std::map<std::string, std::int64_t> customers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " « " + c.nom + " » « " + c.numero + " »");
    const auto done = service_.post("/api/ventes",
                                    sale({line(riz, 1500, 1)}, 1500,
                                         {{"type_paiement", c.type},
                                          {"moyen_paiement", ""},
                                          {"client_nom", c.nom},
                                          {"client_numero", c.numero}}),
                                    admin_);
    ASSERT_EQ(done.status, 201) << done.raw;
    const std::int64_t linked = service_.sql_number(
        "SELECT COALESCE(client_id, 0) FROM ventes WHERE id = " + done.body["venteID"].dump());
    if (c.customer.empty()) {
      EXPECT_EQ(linked, 0);
    } else if (customers.contains(c.customer)) {
      EXPECT_EQ(linked, customers[c.customer]);
    } else {
      EXPECT_NE(linked, 0);
      customers[c.customer] = linked;
    }
  }
  EXPECT_EQ(count_rows(service_, "clients"), 3);
  // The customer keeps the name and phone of the sale that created it; later sales under "Awa D."
  // or "Awa" do not rename it. telephone keeps the text as typed, telephone_cle the digits.
  EXPECT_EQ(count_rows(service_, "clients",
                       "nom = 'Awa Diallo' AND telephone_cle = '22370000001' AND "
                       "telephone = '70 00 00 01'"),
            1);
  EXPECT_EQ(count_rows(service_, "clients", "telephone_cle = '002250102030405'"), 1);
}

// The ceiling is checked on what the customer would owe after the sale, at the till only.
TEST_F(SaleTest, ACreditCeilingRefusesOnlineSalesOnlyAndOldPricesAreFlaggedInSync) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "100", "1500", "1000");
  const auto credit = [&](std::int64_t avance, const std::string& type = "credit") {
    // Four units at 1500 make 6000 on credit to Awa, less the advance.
    return sale({line(riz, 1500, 4)}, 6000,
                {{"type_paiement", type},
                 {"moyen_paiement", ""},
                 {"montant_avance", avance},
                 {"client_nom", "Awa"},
                 {"client_numero", "70000001"}});
  };
  ASSERT_EQ(service_.post("/api/ventes", credit(0), admin_).status, 201);
  service_.sql("UPDATE clients SET plafond_credit = 1000000");
  ASSERT_EQ(service_.post("/api/ventes", credit(0), admin_).status, 201);  // 12 000 owed
  // From here the ceiling is 16 000 against 12 000 owed, so at most 4000 more may go on credit.
  service_.sql("UPDATE clients SET plafond_credit = 16000");

  struct Case {
    std::int64_t avance;
    std::string type;
    int status;
  };
  // Once the 2000 advance goes through, Awa owes exactly 16 000. The next credit of 6000 is
  // therefore refused, while a cash sale adds nothing owed.
  const std::vector<Case> cases{
      {0, "credit", 422},                          // 18 000 > 16 000
      {1999, "credit", 422},                       // 16 001
      {2000, "credit", 201},                       // 16 000: at the ceiling, not above
      {0, "credit", 422},    {0, "contant", 201},  // nothing owed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " " + std::to_string(c.avance));
    const auto answer = service_.post("/api/ventes", credit(c.avance, c.type), admin_);
    EXPECT_EQ(answer.status, c.status) << answer.raw;
    if (c.status == 422) {
      // The message quotes the ceiling with a narrow no-break space as thousands separator.
      EXPECT_EQ(answer.message(), "Plafond de crédit dépassé pour ce client (16\u202f000 F).");
    }
  }

  // The queue is drained whatever the ceiling, and a price that left the list since is kept
  // and flagged on its line.
  json over = credit(0);
  over["offline_id"] = "off_plafond";
  json old_price = sale({line(riz, 1200, 1), line(riz, 1500, 1)}, 2700);
  old_price["offline_id"] = "off_ancien_prix";
  const auto synced =
      service_.post("/api/ventes/sync-offline", {{"ventes", {over, old_price}}}, admin_);
  ASSERT_EQ(synced.status, 200) << synced.raw;
  EXPECT_EQ(synced.body["synced"].size(), 2u) << synced.raw;
  // Owed after the sync: 16 000 from the till plus 6000 from the queued sale over the ceiling.
  EXPECT_EQ(service_.sql_number("SELECT SUM(montant_restant) FROM ventes WHERE statut = 'credit'"),
            16000 + 6000);
  // Only the line at 1200 is flagged; the line at the listed 1500 in the same sale is not.
  EXPECT_EQ(count_rows(service_, "detail_ventes", "prix_base = 1200 AND prix_hors_tarif = 1"), 1);
  EXPECT_EQ(count_rows(service_, "detail_ventes", "prix_hors_tarif = 1"), 1);
}

}  // namespace
}  // namespace tobaro::testing
