// Stock operations against the real service: replenishment with its purchase entry,
// inventory adjustment, valuation; a movement with its author behind every change, and no
// quantity lost when replenishments of one product arrive together.
#include <gtest/gtest.h>

#include <thread>

#include "support/catalogue_calls.hpp"

namespace tobaro::testing {
namespace {

// Each test starts from a fresh service with one owner; admin_ is that owner's token and shop,
// which holds every permission.
class StockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = service_.create_first_owner();
    admin_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
  }

  Caller staff(const std::string& role, const std::vector<std::string>& permissions = {}) {
    const std::string email = role + std::to_string(++staff_count_) + "@exemple.com";
    service_.create_user(email, role, owner_.boutique_id, "secret-123", permissions);
    return Caller{service_.login(email, "secret-123"), owner_.boutique_id};
  }

  // Reads the stock object from the catalogue listing, as a screen would see it.
  json stock_of(std::int64_t id) { return find_in_catalogue(service_, admin_, id)["stock"]; }

  // Movements come from the product's edit view; the tests read index 0 as the newest, and the
  // product's creation already counts as one movement.
  json movements(std::int64_t id) {
    return service_.get("/api/produits/editProd/" + std::to_string(id), admin_).body["inventaires"];
  }

  // The product name and both prices are dummies on purpose: the tests check that the product's
  // own purchase price is recorded, not the one sent.
  static json line(std::int64_t id, const json& quantite) {
    return json{{"produit_id", id},
                {"produit", "x"},
                {"quantite", quantite},
                {"prix_achat", 1},
                {"prix_vente", 1}};
  }

  TestService service_;
  Owner owner_;
  Caller admin_;
  // Feeds the unique staff emails.
  int staff_count_ = 0;
};

TEST_F(StockTest, ReplenishmentAddsStockWritesMovementsAndPostsThePurchase) {
  const std::int64_t riz = create_product(service_, admin_, "Riz 25 kg", "4", "15000", "12000");
  const std::int64_t sel = create_product(service_, admin_, "Sel", "0", "200", "0");
  // A seller role made able to replenish only through the explicit can_reappro permission.
  const Caller magasinier = staff("vendeur", {"can_reappro"});

  const auto offered = service_.get("/api/reappro", magasinier);
  ASSERT_EQ(offered.status, 200) << offered.raw;
  // Both products of the shop are offered, including the one at zero stock.
  EXPECT_EQ(offered.body.size(), 2u);

  // The prices sent with the lines are the screen's copy: the product's own are recorded.
  const auto done =
      service_.post("/api/reappro", {{"produits", {line(riz, 10), line(sel, "3")}}}, magasinier);
  ASSERT_EQ(done.status, 201) << done.raw;
  EXPECT_EQ(done.message(), "Reapprovisionnement effectué avec succès");
  EXPECT_FALSE(done.body.contains("valeur_achat"));  // a cost, hidden from this user

  const json stock = stock_of(riz);
  // Four at creation plus ten received.
  EXPECT_EQ(stock["quantite"], 14);
  // The product's purchase price, not the value 1 sent with the line.
  EXPECT_EQ(stock["prix_achat"], 12000);
  // Ten characters: a date with no time part.
  EXPECT_EQ(stock["date_reapprovisionnement"].get<std::string>().size(), 10u);
  const json moves = movements(riz);
  EXPECT_EQ(moves[0]["type"], "ajout");
  EXPECT_EQ(moves[0]["quantite"], 10);
  EXPECT_EQ(moves[0]["description"], "Réapprovisionnement");
  EXPECT_EQ(moves[0]["user"]["name"], "Agent vendeur");
  EXPECT_EQ(moves[0]["prix_achat"], 12000);
  // The quantity was sent as the string "3" and is accepted as a number.
  EXPECT_EQ(stock_of(sel)["quantite"], 3);

  // One purchase entry: 601 debited, 401 credited, 10 × 12 000 (the salt cost nothing).
  EXPECT_EQ(count_rows(service_, "ecritures", "source_type = 'reappro'"), 1);
  EXPECT_EQ(service_.sql_number(
                "SELECT SUM(l.debit) FROM ecriture_lignes l JOIN comptes c ON c.id = l.compte_id "
                "WHERE c.numero = '601'"),
            120000);
  EXPECT_EQ(service_.sql_number(
                "SELECT SUM(l.credit) FROM ecriture_lignes l JOIN comptes c ON c.id = l.compte_id "
                "WHERE c.numero = '401'"),
            120000);
  // The replenishment row keeps the same total as the accounting entry.
  EXPECT_EQ(service_.sql_number("SELECT valeur_achat FROM reapprovisionnements"), 120000);
}

TEST_F(StockTest, ReplenishmentWithABadLineAppliesNothing) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "4");
  const std::int64_t annexe = service_.create_shop(owner_.email, "Annexe", "default");
  // The admin token with the annex's id creates a product that belongs to another shop.
  const std::int64_t foreign = create_product(service_, Caller{admin_.token, annexe}, "Ailleurs");
  const std::int64_t trashed = create_product(service_, admin_, "Jeté");
  ASSERT_EQ(service_.request("DELETE", "/api/produits/" + std::to_string(trashed), admin_).status,
            200);

  struct Case {
    std::string name;
    json body;
    std::string field;
    std::string text;
  };
  const std::string whole = "la quantité doit être un nombre entier supérieur à 0.";
  // Error fields use the zero-based line index while texts number lines from one, so
  // "produits.1.quantite" goes with "Ligne 2". Several cases put a valid line before the bad one
  // to show that a good line is not applied alone.
  const Case cases[] = {
      {"negative quantity",
       {{"produits", {line(riz, 5), line(riz, -2)}}},
       "produits.1.quantite",
       "Ligne 2 : " + whole},
      {"zero", {{"produits", {line(riz, 0)}}}, "produits.0.quantite", "Ligne 1 : " + whole},
      {"fraction", {{"produits", {line(riz, 2.5)}}}, "produits.0.quantite", "Ligne 1 : " + whole},
      {"not a number",
       {{"produits", {line(riz, "deux")}}},
       "produits.0.quantite",
       "Ligne 1 : " + whole},
      {"unknown product",
       {{"produits", {line(riz, 1), line(999, 1)}}},
       "produits.1.produit_id",
       "Ligne 2 : produit introuvable dans cette boutique."},
      {"another shop's product",
       {{"produits", {line(foreign, 1)}}},
       "produits.0.produit_id",
       "Ligne 1 : produit introuvable dans cette boutique."},
      {"trashed product",
       {{"produits", {line(trashed, 1)}}},
       "produits.0.produit_id",
       "Ligne 1 : produit introuvable dans cette boutique."},
      {"no product id",
       {{"produits", {{{"quantite", 1}}}}},
       "produits.0.produit_id",
       "Ligne 1 : le produit n'est pas valide."},
      {"empty list",
       {{"produits", json::array()}},
       "produits",
       "La liste des produits à réapprovisionner est obligatoire."},
      {"no list", json::object(), "produits",
       "La liste des produits à réapprovisionner est obligatoire."},
  };
  // Every case is sent as the owner, so only validation can refuse it.
  for (const auto& c : cases) {
    const auto answer = service_.post("/api/reappro", c.body, admin_);
    EXPECT_EQ(answer.status, 422) << c.name << ": " << answer.raw;
    EXPECT_EQ(answer.body["errors"][c.field][0], c.text) << c.name << ": " << answer.raw;
  }
  // After all ten refusals the stock, movements, replenishments and entries are as before.
  EXPECT_EQ(stock_of(riz)["quantite"], 4);
  EXPECT_EQ(count_rows(service_, "mouvements_stock", "source_type = 'reappro'"), 0);
  EXPECT_EQ(count_rows(service_, "reapprovisionnements"), 0);
  EXPECT_EQ(count_rows(service_, "ecritures"), 0);
}

TEST_F(StockTest, ReplenishmentInAClosedYearIsRefusedWhole) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "4", "15000", "12000");
  const auto years = service_.get("/api/anneeVente", admin_);
  // A new shop starts with exactly one year.
  ASSERT_EQ(years.body.size(), 1u) << years.raw;
  const std::string year = std::to_string(years.body[0]["annee"].get<int>());
  // Toggling the only year's status closes it.
  ASSERT_EQ(service_
                .request("PATCH",
                         "/api/anneeVente/" + std::to_string(years.body[0]["id"].get<int>()) +
                             "/toggle-status",
                         admin_, json::object())
                .status,
            200);

  // The purchase entry is refused last, after the stock has moved: the whole operation goes.
  const auto refused = service_.post("/api/reappro", {{"produits", {line(riz, 5)}}}, admin_);
  EXPECT_EQ(refused.status, 422) << refused.raw;
  EXPECT_EQ(refused.message(), "L'exercice " + year + " est clôturé.");
  // Stock stays at four and only the creation movement remains: the stock change made before the
  // refused entry was undone.
  EXPECT_EQ(stock_of(riz)["quantite"], 4);
  EXPECT_EQ(movements(riz).size(), 1u);
  EXPECT_EQ(count_rows(service_, "reapprovisionnements"), 0);
}

TEST_F(StockTest, ReplenishmentNeedsCanReappro) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "4");
  const json body{{"produits", {line(riz, 1)}}};
  // The comptable holds can_reappro and succeeds, while admin1 and the plain seller are refused.
  const std::pair<Caller, int> cases[] = {
      {staff("vendeur"), 403},
      {staff("admin1"), 403},  // no permission implicitly
      {staff("comptable", {"can_reappro"}), 201},
      {admin_, 201},  // the owner holds every permission
  };
  for (const auto& [caller, status] : cases) {
    const auto answer = service_.post("/api/reappro", body, caller);
    EXPECT_EQ(answer.status, status) << answer.raw;
    // Listing the replenishable products is gated by the same permission.
    EXPECT_EQ(service_.get("/api/reappro", caller).status, status == 201 ? 200 : 403);
    if (status == 403) {
      EXPECT_EQ(answer.message(),
                "Accès refusé : Vous n'avez pas l'autorisation pour cette fonctionnalité.");
    }
  }
  // Four plus one unit for each of the two accepted calls.
  EXPECT_EQ(stock_of(riz)["quantite"], 6);
}

TEST_F(StockTest, ConcurrentReplenishmentsOfOneProductLoseNoQuantity) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "5", "15000", "1000");
  // Eight clients sending twelve replenishments each: 96 concurrent writes to one product.
  constexpr int kClients = 8;
  constexpr int kEach = 12;
  std::vector<std::thread> clients;
  std::vector<int> failures(kClients, 0);
  for (int t = 0; t < kClients; ++t) {
    // Each thread opens its own connection; t is captured by value so every thread keeps its own
    // number.
    clients.emplace_back([&, t] {
      HttpClient client(service_.port());
      const HeaderList headers{{"Authorization", "Bearer " + admin_.token},
                               {"X-Boutique-Id", std::to_string(owner_.boutique_id)},
                               {"Content-Type", "application/json"}};
      for (int i = 0; i < kEach; ++i) {
        // Quantities cycle through 1, 2 and 3 so that a lost update changes the total.
        const json body{{"produits", {line(riz, 1 + (t + i) % 3)}}};
        if (client.request("POST", "/api/reappro", headers, body.dump()).status != 201) {
          // Each thread writes only its own slot, so the counters need no lock.
          ++failures[t];
        }
      }
    });
  }
  for (auto& client : clients) client.join();
  int expected = 5;
  for (int t = 0; t < kClients; ++t) {
    EXPECT_EQ(failures[t], 0);
    // Twelve consecutive values of (t + i) % 3 give four each of 0, 1 and 2, so every client adds
    // 4 × (1 + 2 + 3) = 24, and expected = 5 + 8 × 24 = 197.
    for (int i = 0; i < kEach; ++i) expected += 1 + (t + i) % 3;
  }
  EXPECT_EQ(stock_of(riz)["quantite"], expected);
  EXPECT_EQ(count_rows(service_, "mouvements_stock", "source_type = 'reappro'"), kClients * kEach);
  // Quantities are stored in thousandths: the sum over every movement, creation included, is 197 ×
  // 1000.
  EXPECT_EQ(service_.sql_number("SELECT SUM(quantite_milliemes) FROM mouvements_stock"),
            expected * 1000);
  // Only the 192 replenished units are booked, at the purchase price of 1000: 192 000 debited.
  EXPECT_EQ(service_.sql_number("SELECT SUM(debit) FROM ecriture_lignes"), (expected - 5) * 1000);
}

// A till that lost the answer sends the same write again under the same key: it is answered as
// the first time and applied once, also when the copies arrive together.
TEST_F(StockTest, WritesSentAgainUnderTheirKeyAreAppliedOnce) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "10", "15000", "1000");
  // The key travels inside the body, and all four copies share it.
  const json replenishment{{"produits", {line(riz, 4)}}, {"idempotency_key", "reappro-1"}};
  constexpr int kCopies = 4;
  // One slot per thread for its status and the record id it received.
  std::vector<int> statuses(kCopies, 0);
  std::vector<json> ids(kCopies);
  {
    std::vector<std::thread> tills;
    for (int t = 0; t < kCopies; ++t) {
      tills.emplace_back([&, t] {
        HttpClient client(service_.port());
        const HeaderList headers{{"Authorization", "Bearer " + admin_.token},
                                 {"X-Boutique-Id", std::to_string(owner_.boutique_id)},
                                 {"Content-Type", "application/json"}};
        const auto answer = client.request("POST", "/api/reappro", headers, replenishment.dump());
        statuses[t] = answer.status;
        ids[t] = json::parse(answer.body, nullptr, false).value("id", json());
      });
    }
    for (auto& till : tills) till.join();
  }
  for (int t = 0; t < kCopies; ++t) {
    EXPECT_EQ(statuses[t], 201) << t;
    // Every copy got the same record id, so only one replenishment was created.
    EXPECT_EQ(ids[t], ids[0]) << t;
  }
  // A fifth copy after the race still gets the stored answer: the same id and 4 × 1000 = 4000
  // purchase value.
  const auto again = service_.post("/api/reappro", replenishment, admin_);
  ASSERT_EQ(again.status, 201) << again.raw;
  EXPECT_EQ(again.body["id"], ids[0]);
  EXPECT_EQ(again.body["valeur_achat"], 4000);
  // Ten plus four, applied once.
  EXPECT_EQ(stock_of(riz)["quantite"], 14);
  EXPECT_EQ(count_rows(service_, "reapprovisionnements"), 1);
  EXPECT_EQ(count_rows(service_, "ecritures", "source_type = 'reappro'"), 1);

  // A count is absolute: sent again after more goods came in, it must not undo them.
  const json count{{"produit_id", riz},
                   {"quantite_physique", 11},
                   {"motif", "Inventaire périodique"},
                   {"idempotency_key", "compte-1"}};
  const auto counted = service_.post("/api/stocks/adjustment", count, admin_);
  ASSERT_EQ(counted.status, 200) << counted.raw;
  // Counted 11 against 14 in stock.
  EXPECT_EQ(counted.body["ecart"], -3);
  // Five more units arrive without a key, raising the stock to 16.
  ASSERT_EQ(service_.post("/api/reappro", {{"produits", {line(riz, 5)}}}, admin_).status, 201);
  const auto resent = service_.post("/api/stocks/adjustment", count, admin_);
  ASSERT_EQ(resent.status, 200) << resent.raw;
  // The resent count answers with the stored gap of -3 instead of 11 - 16 = -5, and the stock
  // stays at 16 instead of being set back to 11.
  EXPECT_EQ(resent.body["ecart"], -3);
  EXPECT_EQ(stock_of(riz)["quantite"], 16);
  EXPECT_EQ(count_rows(service_, "mouvements_stock", "source_type = 'ajustement'"), 1);

  // The key belongs to its operation: the same text on another kind of write is a new write.
  ASSERT_EQ(service_
                .post("/api/reappro",
                      {{"produits", {line(riz, 1)}}, {"idempotency_key", "compte-1"}}, admin_)
                .status,
            201);
  // Sixteen plus one: the key "compte-1" did not block this replenishment.
  EXPECT_EQ(stock_of(riz)["quantite"], 17);
}

TEST_F(StockTest, AdjustmentSetsTheCountedQuantityAndRecordsWhy) {
  const std::int64_t id = create_product(service_, admin_, "Tissu bazin", "10", "3000", "1500");
  // A gestionnaire may adjust without any extra permission.
  const Caller gestionnaire = staff("gestionnaire");
  const auto answer = service_.post("/api/stocks/adjustment",
                                    {{"produit_id", id},
                                     {"quantite_physique", 7.5},
                                     {"motif", "Vol / Perte non expliquée"},
                                     {"note", "PV d'inventaire du 26/09"}},
                                    gestionnaire);
  ASSERT_EQ(answer.status, 200) << answer.raw;
  EXPECT_EQ(answer.message(), "Stock régularisé avec succès !");
  // Counted 7.5 against 10 in stock: a gap of -2.5, so decimal quantities are kept.
  EXPECT_EQ(answer.body["ecart"], -2.5);
  EXPECT_EQ(stock_of(id)["quantite"], 7.5);
  json moves = movements(id);
  // A negative gap is stored as a withdrawal of its absolute value.
  EXPECT_EQ(moves[0]["type"], "retrait");
  EXPECT_EQ(moves[0]["quantite"], 2.5);
  // The description joins reason and note with " - ", while both are also stored in their own
  // columns.
  EXPECT_EQ(moves[0]["description"], "Vol / Perte non expliquée - PV d'inventaire du 26/09");
  EXPECT_EQ(moves[0]["user"]["name"], "Agent gestionnaire");
  EXPECT_EQ(
      service_.sql_number("SELECT COUNT(*) FROM mouvements_stock WHERE motif = "
                          "'Vol / Perte non expliquée' AND note = 'PV d''inventaire du 26/09'"),
      1);

  // A count that agrees with the system is still on record, as an entry of nothing.
  ASSERT_EQ(service_
                .post("/api/stocks/adjustment",
                      {{"produit_id", std::to_string(id)},
                       {"quantite_physique", "7.5"},
                       {"motif", "Inventaire périodique"},
                       {"note", nullptr}},
                      gestionnaire)
                .status,
            200);
  moves = movements(id);
  // Creation, the first count, and this count.
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0]["type"], "ajout");
  // An agreeing count is written as an addition of zero.
  EXPECT_EQ(moves[0]["quantite"], 0);
  EXPECT_EQ(moves[0]["description"], "Inventaire périodique");

  ASSERT_EQ(service_
                .post("/api/stocks/adjustment",
                      {{"produit_id", id}, {"quantite_physique", 12}, {"motif", "Autre motif"}},
                      gestionnaire)
                .status,
            200);
  // From 7.5 to 12 is an addition of 4.5.
  EXPECT_EQ(movements(id)[0]["type"], "ajout");
  EXPECT_EQ(movements(id)[0]["quantite"], 4.5);

  // Stock movements date the year: it can no longer be deleted.
  const auto year = service_.get("/api/anneeVente", admin_).body[0];
  const auto deleted = service_.request(
      "DELETE", "/api/anneeVente/" + std::to_string(year["id"].get<int>()), admin_);
  EXPECT_EQ(deleted.status, 422);
  EXPECT_EQ(deleted.message(), "Impossible de supprimer un exercice contenant des opérations.");
}

// The gap an inventory finds is booked at cost: a loss debits 6031 and credits 311, a surplus
// the reverse; a count that agrees, or goods without cost, post nothing.
TEST_F(StockTest, AdjustmentPostsTheGapAtCost) {
  const std::int64_t id = create_product(service_, admin_, "Tissu bazin", "10", "3000", "1500");
  using Sums = std::pair<std::int64_t, std::int64_t>;  // debit, credit
  // Debit and credit totals of adjustment entries on one account number; COALESCE turns an account
  // with no lines into zero.
  const auto sums = [&](const std::string& numero) {
    const std::string where =
        " FROM ecriture_lignes l JOIN comptes c ON c.id = l.compte_id JOIN ecritures e ON e.id = "
        "l.ecriture_id WHERE e.source_type = 'ajustement' AND c.numero = '" +
        numero + "'";
    return std::pair{service_.sql_number("SELECT COALESCE(SUM(l.debit), 0)" + where),
                     service_.sql_number("SELECT COALESCE(SUM(l.credit), 0)" + where)};
  };
  const auto adjust = [&](const json& counted) {
    return service_.post(
        "/api/stocks/adjustment",
        {{"produit_id", id}, {"quantite_physique", counted}, {"motif", "Casse / Avarie"}}, admin_);
  };
  ASSERT_EQ(adjust(7.5).status, 200);  // 2.5 lost at 1 500: 3 750 F
  EXPECT_EQ(sums("6031"), (Sums(3750, 0)));
  EXPECT_EQ(sums("311"), (Sums(0, 3750)));
  // The loss was booked in the OD journal as a single entry.
  EXPECT_EQ(count_rows(service_, "ecritures",
                       "source_type = 'ajustement' AND journal_id = "
                       "(SELECT id FROM journaux WHERE code = 'OD')"),
            1);

  // From 7.5 back to 9.5: 2 units at 1500 cost, 3000 booked the other way.
  ASSERT_EQ(adjust(9.5).status, 200);  // 2 found again: 3 000 F back
  EXPECT_EQ(sums("6031"), (Sums(3750, 3000)));
  EXPECT_EQ(sums("311"), (Sums(3000, 3750)));

  // A count equal to the stock books nothing.
  ASSERT_EQ(adjust(9.5).status, 200);
  const std::int64_t free_sample = create_product(service_, admin_, "Échantillon", "5", "0", "0");
  ASSERT_EQ(
      service_
          .post("/api/stocks/adjustment",
                {{"produit_id", free_sample}, {"quantite_physique", 0}, {"motif", "Autre motif"}},
                admin_)
          .status,
      200);
  // The free sample lost five units at zero cost, so only the two earlier gaps produced entries.
  EXPECT_EQ(count_rows(service_, "ecritures", "source_type = 'ajustement'"), 2);
}

TEST_F(StockTest, AdjustmentRefusals) {
  const std::int64_t id = create_product(service_, admin_, "Savon", "10");
  const std::int64_t annexe = service_.create_shop(owner_.email, "Annexe", "default");
  const std::int64_t foreign = create_product(service_, Caller{admin_.token, annexe}, "Ailleurs");
  const Caller vendeur = staff("vendeur");
  const json good{{"produit_id", id}, {"quantite_physique", 3}, {"motif", "Périmé / Rebut"}};
  // Copies the valid body and replaces one field, so each case has a single fault.
  auto with = [&](const char* key, const json& value) {
    json body = good;
    body[key] = value;
    return body;
  };
  struct Case {
    std::string name;
    json body;
    Caller caller;
    int status;
    std::string field;  // empty: the text is the `message`
    std::string text;
  };
  // Validation faults answer 422 under the field, a product that is missing or in another shop
  // answers 404 with a message, and a seller is refused by role with 403.
  const Case cases[] = {
      {"negative count", with("quantite_physique", -1), admin_, 422, "quantite_physique",
       "La quantité physique constatée ne peut pas être négative."},
      {"count not a number", with("quantite_physique", "trois"), admin_, 422, "quantite_physique",
       "La quantité physique constatée doit être un nombre (au plus trois décimales)."},
      {"no count", with("quantite_physique", nullptr), admin_, 422, "quantite_physique",
       "La quantité physique constatée est obligatoire."},
      {"unknown reason", with("motif", "Cadeau"), admin_, 422, "motif",
       "Le motif de la régularisation n'est pas reconnu."},
      {"no reason", with("motif", nullptr), admin_, 422, "motif",
       "Le motif de la régularisation est obligatoire."},
      {"no product", with("produit_id", nullptr), admin_, 422, "produit_id",
       "Le produit est obligatoire."},
      {"unknown product", with("produit_id", 999), admin_, 404, "", "Produit introuvable."},
      {"another shop's product", with("produit_id", foreign), admin_, 404, "",
       "Produit introuvable."},
      {"seller", good, vendeur, 403, "", "Accès refusé : Rôle insuffisant."},
  };
  for (const auto& c : cases) {
    const auto answer = service_.post("/api/stocks/adjustment", c.body, c.caller);
    EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.raw;
    if (c.field.empty()) {
      EXPECT_EQ(answer.message(), c.text) << c.name;
    } else {
      EXPECT_EQ(answer.body["errors"][c.field][0], c.text) << c.name << ": " << answer.raw;
    }
  }
  // None of the refused calls touched the stock or wrote a movement.
  EXPECT_EQ(stock_of(id)["quantite"], 10);
  EXPECT_EQ(count_rows(service_, "mouvements_stock", "source_type = 'ajustement'"), 0);
}

TEST_F(StockTest, ValuationSumsTheLiveStockByCategory) {
  const auto category = service_.post("/api/categories", {{"nom", "Boissons"}}, admin_);
  const std::string boissons = std::to_string(category.body["id"].get<std::int64_t>());
  create_product(service_, admin_, "Jus", "10", "500", "300", {{"categorie_id", boissons}});
  create_product(service_, admin_, "Eau", "2.5", "200", "100", {{"categorie_id", boissons}});
  create_product(service_, admin_, "Bougie", "5", "100", "40");
  const std::int64_t oversold = create_product(service_, admin_, "Allumettes", "0", "50", "20");
  // Forced below zero directly in the table to stand for a product sold beyond its stock; -3000
  // thousandths is -3 units.
  service_.sql("UPDATE stocks SET quantite_milliemes = -3000 WHERE produit_id = " +
               std::to_string(oversold));
  const std::int64_t trashed = create_product(service_, admin_, "Jeté", "100", "1000", "900");
  // The deleted product must be left out of every total.
  service_.request("DELETE", "/api/produits/" + std::to_string(trashed), admin_);

  const auto answer = service_.get("/api/stocks/valuation", admin_);
  ASSERT_EQ(answer.status, 200) << answer.raw;
  const json& v = answer.body;
  // 10 + 2.5 + 5 + 0: the oversold product adds nothing to quantity but still counts as one of the
  // four articles.
  EXPECT_EQ(v["total_quantite_physique"], 17.5);  // the oversold stock counts as nothing
  EXPECT_EQ(v["total_articles_distincts"], 4);
  // Sale values: 10 × 500, 2.5 × 200 and 5 × 100; purchase values: 10 × 300, 2.5 × 100 and 5 × 40.
  EXPECT_EQ(v["total_valeur_vente"], 5000 + 500 + 500);
  EXPECT_EQ(v["total_valeur_achat"], 3000 + 250 + 200);
  EXPECT_EQ(v["marge_brute_potentielle"], 2550);
  // Margin 6000 - 3450 = 2550, and 2550 / 6000 = 42.5 percent.
  EXPECT_EQ(v["taux_marge_moyen"], 42.5);
  EXPECT_EQ(v["articles_en_rupture"], 1);
  EXPECT_EQ(v["articles_stock_faible"], 2);  // 2.5 and exactly 5
  ASSERT_EQ(v["categories"].size(), 2u);
  // The Boissons category gathers Jus and Eau: 12.5 units, 5500 sale and 3250 purchase value.
  EXPECT_EQ(v["categories"][0], json({{"nom", "Boissons"},
                                      {"quantite_totale", 12.5},
                                      {"articles_count", 2},
                                      {"valeur_vente", 5500},
                                      {"valeur_achat", 3250}}));
  // Products without a category are grouped under "Général": Bougie and the oversold Allumettes.
  EXPECT_EQ(v["categories"][1]["nom"], "Général");
  EXPECT_EQ(v["categories"][1]["articles_count"], 2);
}

}  // namespace
}  // namespace tobaro::testing
