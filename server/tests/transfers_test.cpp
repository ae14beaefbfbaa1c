// Transfers between two shops of one owner against the real service: the goods leave one
// stock and enter the other in one transaction, the destination's product found by reference
// then by name or created there, both sides' movements and the transfer document; refusals
// leave both stocks as they were; a repeated request moves nothing twice; and tills sending
// the last units at once never take the source below zero.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "support/catalogue_calls.hpp"

namespace tobaro::testing {
namespace {

// Each test gets its own service. The owner's first shop, Boutique Centre, holds 10 of Riz 25 kg
// in category Céréales. The owner's second open shop, Annexe Marché, holds nothing.
class TransfersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = service_.create_first_owner();
    // One token serves both shops; the X-Boutique-Id header in each Caller picks which shop acts.
    token_ = service_.login(owner_.email, owner_.password);
    centre_ = Caller{token_, owner_.boutique_id};
    annexe_id_ = service_.create_shop(owner_.email, "Annexe Marché");
    annexe_ = Caller{token_, annexe_id_};
    // The annexe's address and telephone are set directly so the transfer document and the partner
    // list have values to compare.
    service_.sql(
        "UPDATE boutiques SET adresse = 'Rue 12, Bamako', telephone = '70 11 22 33' "
        "WHERE id = " +
        std::to_string(annexe_id_));
    cereales_ = service_.post("/api/categories", {{"nom", "Céréales"}}, centre_).body["id"];
    // After the name, create_product takes the stock, the sale price and the purchase price, as
    // the later checks of 10, 15000 and 12000 show. The extras give the annexe's copy a reference,
    // category, description and prix_master to carry over.
    riz_ = create_product(service_, centre_, "Riz 25 kg", "10", "15000", "12000",
                          {{"reference", "RIZ-25"},
                           {"categorie_id", std::to_string(cereales_)},
                           {"description", "Sac de riz parfumé"},
                           {"prix_master", "14000"}});
  }

  // Builds a one-line transfer from the centre. A dest of 0 means the annexe, and extra is merged
  // over the top-level keys, which is how offline_id gets added.
  ApiResponse transfer(std::int64_t produit, const json& quantite,
                       const json& extra = json::object(), std::int64_t dest = 0) {
    json body{{"boutique_dest_id", dest ? dest : annexe_id_},
              {"note", "Par le car de 8 h"},
              {"articles", {{{"produit_id", produit}, {"quantite", quantite}}}}};
    body.update(extra);
    return service_.post("/api/transferts", body, centre_);
  }

  // Returns the json value so tests can compare it with integers directly.
  json stock_of(const Caller& shop, std::int64_t id) {
    return find_in_catalogue(service_, shop, id)["stock"]["quantite"];
  }

  // The annexe's products of that name.
  std::vector<json> annexe_products(const std::string& nom) {
    std::vector<json> found;
    // The test filters by exact name over the annexe's whole product list.
    for (const json& p : service_.get("/api/produits", annexe_).body) {
      if (p["nom"] == nom) found.push_back(p);
    }
    return found;
  }

  TestService service_;
  Owner owner_;
  std::string token_;
  Caller centre_;
  Caller annexe_;
  std::int64_t annexe_id_ = 0;
  std::int64_t cereales_ = 0;
  std::int64_t riz_ = 0;
};

TEST_F(TransfersTest, MovesStockCreatesTheProductThereAndRecordsTheDocument) {
  const auto done = transfer(riz_, 4);
  ASSERT_EQ(done.status, 201) << done.raw;
  EXPECT_EQ(done.message(), "Transfert inter-boutiques validé avec succès !");
  const json t = done.body["transfert"];
  const std::string numero = t["numero_transfert"];
  EXPECT_EQ(numero.substr(0, 4), "TRF-");
  // The first transfer's number ends in -00001; only its prefix and suffix are checked.
  EXPECT_EQ(numero.substr(numero.size() - 6), "-00001");
  EXPECT_EQ(t["direction"], "sortant");
  EXPECT_EQ(t["boutique_source"]["nom"], "Boutique Centre");
  EXPECT_EQ(t["boutique_dest"]["nom"], "Annexe Marché");
  EXPECT_EQ(t["boutique_dest"]["telephone"], "70 11 22 33");
  EXPECT_EQ(t["auteur"]["name"].get<std::string>().empty(), false);
  EXPECT_EQ(t["note"], "Par le car de 8 h");
  EXPECT_EQ(t["total_articles"], 1);
  EXPECT_EQ(t["total_quantite"], 4);
  // The value is at purchase price: 4 × 12000 = 48000, not 4 × 15000.
  EXPECT_EQ(t["valeur_totale"], 48000);
  ASSERT_EQ(t["details"].size(), 1u);
  EXPECT_EQ(t["details"][0]["produit"]["nom"], "Riz 25 kg");
  EXPECT_EQ(t["details"][0]["produit"]["reference"], "RIZ-25");
  EXPECT_EQ(t["details"][0]["prix_achat"], 12000);
  EXPECT_EQ(t["details"][0]["prix_vente"], 15000);

  // 10 − 4 = 6 left at the centre.
  EXPECT_EQ(stock_of(centre_, riz_), 6);
  // The annexe had no such product: it is created there with the source's record, in a
  // category of the same name made for it.
  auto copies = annexe_products("Riz 25 kg");
  ASSERT_EQ(copies.size(), 1u);
  const json copy = copies[0];
  EXPECT_EQ(copy["reference"], "RIZ-25");
  EXPECT_EQ(copy["description"], "Sac de riz parfumé");
  EXPECT_EQ(copy["prix_master"], 14000);
  EXPECT_EQ(copy["categorie"]["nom"], "Céréales");
  EXPECT_EQ(copy["stock"]["quantite"], 4);
  EXPECT_EQ(copy["stock"]["prix_vente"], 15000);
  EXPECT_EQ(copy["stock"]["prix_achat"], 12000);

  // Each side's product sheet tells where the goods went or came from.
  const auto out = service_.get("/api/produits/editProd/" + std::to_string(riz_), centre_);
  // On each side, inventaires[0] is taken as the transfer's movement, with the other shop's name
  // in its description.
  EXPECT_EQ(out.body["inventaires"][0]["type"], "retrait");
  EXPECT_EQ(out.body["inventaires"][0]["description"],
            "Transfert " + numero + " vers Annexe Marché");
  const std::int64_t copy_id = copy["id"];
  const auto in = service_.get("/api/produits/editProd/" + std::to_string(copy_id), annexe_);
  EXPECT_EQ(in.body["inventaires"][0]["type"], "ajout");
  EXPECT_EQ(in.body["inventaires"][0]["quantite"], 4);
  EXPECT_EQ(in.body["inventaires"][0]["description"],
            "Transfert " + numero + " depuis Boutique Centre");

  // A second transfer finds the product it created: no copy of the copy.
  ASSERT_EQ(transfer(riz_, 1).status, 201);
  EXPECT_EQ(annexe_products("Riz 25 kg").size(), 1u);
  // 4 + 1 = 5 in the annexe and 6 − 1 = 5 at the centre.
  EXPECT_EQ(stock_of(annexe_, copy_id), 5);
  EXPECT_EQ(stock_of(centre_, riz_), 5);

  // Both shops list both transfers, newest first, each from its own side.
  const auto sent = service_.get("/api/transferts", centre_);
  ASSERT_EQ(sent.status, 200) << sent.raw;
  ASSERT_EQ(sent.body.size(), 2u);
  // Index 0 is the 1-unit transfer, the newer one; in the annexe's list, index 1 is the first,
  // 4-unit transfer, seen as incoming.
  EXPECT_EQ(sent.body[0]["total_quantite"], 1);
  EXPECT_EQ(sent.body[0]["direction"], "sortant");
  const auto received = service_.get("/api/transferts", annexe_);
  ASSERT_EQ(received.body.size(), 2u);
  EXPECT_EQ(received.body[1]["direction"], "entrant");
  // The receiving side's document points at its own product.
  const auto document =
      service_.get("/api/transferts/" + std::to_string(t["id"].get<std::int64_t>()), annexe_);
  ASSERT_EQ(document.status, 200) << document.raw;
  EXPECT_EQ(document.body["direction"], "entrant");
  EXPECT_EQ(document.body["details"][0]["produit_id"], copy_id);
}

TEST_F(TransfersTest, DestinationProductFoundByReferenceThenByName) {
  // Same reference written otherwise: that product, whatever its name.
  const std::int64_t by_reference = create_product(service_, annexe_, "Riz parfumé (sac)", "2",
                                                   "15500", "12000", {{"reference", " riz-25 "}});
  // No reference: the name decides, without regard to case or outer blanks.
  const std::int64_t sel = create_product(service_, centre_, "Sel iodé", "30", "250", "150");
  // Sel iodé has no reference in the centre, so the annexe's "  SEL IODÉ" has to match it by name,
  // despite the É and the leading blanks.
  const std::int64_t by_name = create_product(service_, annexe_, "  SEL IODÉ", "1", "250", "150");

  // The note is null and the second line gives its quantity as the string 5; both are accepted.
  const auto done = service_.post(
      "/api/transferts",
      {{"boutique_dest_id", annexe_id_},
       {"note", nullptr},
       {"articles",
        {{{"produit_id", riz_}, {"quantite", 3}}, {{"produit_id", sel}, {"quantite", "5"}}}}},
      centre_);
  ASSERT_EQ(done.status, 201) << done.raw;
  EXPECT_EQ(done.body["transfert"]["total_articles"], 2);
  EXPECT_EQ(done.body["transfert"]["total_quantite"], 8);
  // Value at purchase prices: 3 × 12000 + 5 × 150 = 36750.
  EXPECT_EQ(done.body["transfert"]["valeur_totale"], 3 * 12000 + 5 * 150);
  // 2 + 3 = 5 on the product found by reference and 1 + 5 = 6 on the one found by name; the annexe
  // still has only these 2 products, so no copy was created.
  EXPECT_EQ(stock_of(annexe_, by_reference), 5);
  EXPECT_EQ(stock_of(annexe_, by_name), 6);
  EXPECT_EQ(count_rows(service_, "produits", "boutique_id = " + std::to_string(annexe_id_)), 2);
}

TEST_F(TransfersTest, PartnerShopsAreTheOtherOpenShopsOfTheAccount) {
  const std::int64_t closed = service_.create_shop(owner_.email, "Dépôt fermé");
  service_.sql("UPDATE boutiques SET is_active = 0 WHERE id = " + std::to_string(closed));
  service_.create_owner("voisin@exemple.com", "motdepasse-2", "Boutique du voisin");

  // Of the shops around the owner, only the open annexe is listed: the centre itself, the closed
  // depot and the other owner's shop are all left out.
  const auto partners = service_.get("/api/transferts/boutiques", centre_);
  ASSERT_EQ(partners.status, 200) << partners.raw;
  ASSERT_EQ(partners.body.size(), 1u) << partners.raw;
  EXPECT_EQ(partners.body[0]["id"], annexe_id_);
  EXPECT_EQ(partners.body[0]["nom"], "Annexe Marché");
  EXPECT_EQ(partners.body[0]["adresse"], "Rue 12, Bamako");
}

TEST_F(TransfersTest, RefusalsLeaveBothStocksAsTheyWere) {
  const std::int64_t closed = service_.create_shop(owner_.email, "Dépôt fermé");
  service_.sql("UPDATE boutiques SET is_active = 0 WHERE id = " + std::to_string(closed));
  service_.create_owner("voisin@exemple.com", "motdepasse-2", "Boutique du voisin");
  // The other owner's shop id is read from the database by its name.
  const std::int64_t foreign_shop =
      service_.sql_number("SELECT id FROM boutiques WHERE nom = 'Boutique du voisin'");
  const std::int64_t annexe_product =
      create_product(service_, annexe_, "Huile", "5", "1200", "900");
  const std::int64_t sel = create_product(service_, centre_, "Sel", "30", "250", "150");
  // A comptable of the centre with the default password secret-123, expected to be refused with
  // 403.
  service_.create_user("compta@exemple.com", "comptable", owner_.boutique_id);
  const Caller comptable{service_.login("compta@exemple.com", "secret-123"), owner_.boutique_id};

  struct Case {
    std::string name;
    json body;
    int status;
    std::string message;
    Caller caller;
  };
  const auto body = [&](std::int64_t dest, const json& articles) {
    return json{{"boutique_dest_id", dest}, {"note", ""}, {"articles", articles}};
  };
  const auto line = [](std::int64_t id, const json& q) {
    return json::array({{{"produit_id", id}, {"quantite", q}}});
  };
  // In the lignes cumulées case, the Sel line passes and the first Riz line takes 6 of 10, so the
  // second Riz line finds 4 left against 6 asked, as the message reports.
  const std::vector<Case> cases{
      {"stock insuffisant", body(annexe_id_, line(riz_, 50)), 422,
       "Stock insuffisant pour 'Riz 25 kg'. Disponible : 10, demandé : 50.", centre_},
      // Two lines of one product add up against the stock.
      {"lignes cumulées",
       body(annexe_id_, json::array({{{"produit_id", sel}, {"quantite", 2}},
                                     {{"produit_id", riz_}, {"quantite", 6}},
                                     {{"produit_id", riz_}, {"quantite", 6}}})),
       422, "Stock insuffisant pour 'Riz 25 kg'. Disponible : 4, demandé : 6.", centre_},
      {"vers elle-même", body(owner_.boutique_id, line(riz_, 1)), 422,
       "Boutique de destination invalide.", centre_},
      {"boutique fermée", body(closed, line(riz_, 1)), 422, "Boutique de destination invalide.",
       centre_},
      {"boutique d'un autre compte", body(foreign_shop, line(riz_, 1)), 404,
       "Boutique de destination introuvable.", centre_},
      {"boutique inconnue", body(999999, line(riz_, 1)), 404,
       "Boutique de destination introuvable.", centre_},
      {"produit d'une autre boutique", body(annexe_id_, line(annexe_product, 1)), 404,
       "Produit introuvable.", centre_},
      {"quantité fractionnaire", body(annexe_id_, line(riz_, 1.5)), 422,
       "Ligne 1 : la quantité doit être un nombre entier d'unités pour cette boutique.", centre_},
      {"quantité nulle", body(annexe_id_, line(riz_, 0)), 422, "Données invalides", centre_},
      {"sans article", body(annexe_id_, json::array()), 422, "Données invalides", centre_},
      {"comptable", body(annexe_id_, line(riz_, 1)), 403, "", comptable},
  };
  // Counted before the cases, so any movement written by a refused request would show in the final
  // comparison.
  const std::int64_t movements = count_rows(service_, "mouvements_stock");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto refused = service_.post("/api/transferts", c.body, c.caller);
    EXPECT_EQ(refused.status, c.status) << refused.raw;
    if (!c.message.empty()) {
      EXPECT_EQ(refused.message(), c.message);
    }
  }
  // No transfer has been made yet at this point, so every case above must have left none.
  EXPECT_EQ(count_rows(service_, "transferts"), 0);
  EXPECT_EQ(count_rows(service_, "mouvements_stock"), movements);
  EXPECT_EQ(stock_of(centre_, riz_), 10);
  EXPECT_EQ(stock_of(centre_, sel), 30);
  // Huile is still the annexe's only product, so no refused transfer created a copy there.
  EXPECT_EQ(count_rows(service_, "produits", "boutique_id = " + std::to_string(annexe_id_)), 1);

  // Another account cannot read the owner's transfers, even by id.
  ASSERT_EQ(transfer(riz_, 1).status, 201);
  // MAX(id) is the transfer just made, the only one.
  const std::int64_t id = service_.sql_number("SELECT MAX(id) FROM transferts");
  const Caller voisin{service_.login("voisin@exemple.com", "motdepasse-2"), foreign_shop};
  EXPECT_EQ(service_.get("/api/transferts/" + std::to_string(id), voisin).status, 404);
  // An empty list rather than an error, since the other account has no transfers of its own.
  EXPECT_TRUE(service_.get("/api/transferts", voisin).body.empty());
  // Naming the owner's shop in the header is refused before anything is read.
  EXPECT_EQ(service_.get("/api/transferts", Caller{voisin.token, owner_.boutique_id}).status, 403);
}

TEST_F(TransfersTest, RepeatedRequestMovesTheGoodsOnce) {
  // With the key as offline_id in the body, the replay answers 200 with the first transfer instead
  // of 201 with a new one.
  const auto first = transfer(riz_, 3, {{"offline_id", "trf-till-1-0001"}});
  ASSERT_EQ(first.status, 201) << first.raw;
  const auto again = transfer(riz_, 3, {{"offline_id", "trf-till-1-0001"}});
  EXPECT_EQ(again.status, 200) << again.raw;
  EXPECT_EQ(again.body["transfert"]["id"], first.body["transfert"]["id"]);
  // The header form of the key, as other clients send it.
  const auto by_header =
      service_.request("POST", "/api/transferts", centre_,
                       json{{"boutique_dest_id", annexe_id_},
                            {"articles", {{{"produit_id", riz_}, {"quantite", 1}}}}},
                       {{"Idempotency-Key", "cle-entete-1"}});
  ASSERT_EQ(by_header.status, 201) << by_header.raw;
  const auto header_again =
      service_.request("POST", "/api/transferts", centre_,
                       json{{"boutique_dest_id", annexe_id_},
                            {"articles", {{{"produit_id", riz_}, {"quantite", 1}}}}},
                       {{"Idempotency-Key", "cle-entete-1"}});
  EXPECT_EQ(header_again.status, 200) << header_again.raw;
  // Two transfers, one per key, and 10 − 3 − 1 = 6 left: neither replay moved stock.
  EXPECT_EQ(count_rows(service_, "transferts"), 2);
  EXPECT_EQ(stock_of(centre_, riz_), 6);
}

TEST_F(TransfersTest, ConcurrentTransfersOfTheLastUnitsNeverOversell) {
  constexpr int kRounds = 3;
  constexpr int kTills = 6;
  // Each round repeats the race on a new product of 5 units with its own name, so each round's
  // annexe copy is separate.
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::int64_t product = create_product(
        service_, centre_, "Dernier carton " + std::to_string(round), "5", "1000", "700");
    std::atomic<int> accepted{0};
    std::atomic<int> unexpected{0};
    // The latch holds every till until all six have their connection and headers ready, so the
    // requests leave together.
    std::latch start(kTills);
    std::vector<std::thread> tills;
    // The body is serialized once and only read by the threads.
    const std::string body = json{{"boutique_dest_id", annexe_id_},
                                  {"articles", {{{"produit_id", product}, {"quantite", 2}}}}}
                                 .dump();
    for (int i = 0; i < kTills; ++i) {
      // The lambda captures by reference; every thread is joined below, before those locals go out
      // of scope.
      tills.emplace_back([&] {
        // One connection per till, all sending at the same moment.
        HttpClient client(service_.port());
        const HeaderList headers{{"Authorization", "Bearer " + token_},
                                 {"X-Boutique-Id", std::to_string(owner_.boutique_id)},
                                 {"Content-Type", "application/json"}};
        start.arrive_and_wait();
        const auto answer = client.request("POST", "/api/transferts", headers, body);
        const json reply = json::parse(answer.body, nullptr, false);
        // Anything other than 201, or 422 with a Stock insuffisant message, counts as unexpected,
        // including a reply that does not parse.
        if (answer.status == 201) {
          ++accepted;
        } else if (answer.status != 422 || !reply.is_object() ||
                   reply.value("message", "").find("Stock insuffisant") == std::string::npos) {
          ++unexpected;
        }
      });
    }
    for (auto& till : tills) till.join();
    EXPECT_EQ(unexpected.load(), 0);
    // Six requests of 2 against 5 units: two pass for 4 units, and a third would need 2 with only
    // 1 left.
    EXPECT_EQ(accepted.load(), 2);  // 5 units: two lots of 2, never three
    EXPECT_EQ(stock_of(centre_, product), 5 - 2 * accepted.load());
    const auto copies = annexe_products("Dernier carton " + std::to_string(round));
    // The racing accepted transfers still made a single product in the annexe, holding 2 units per
    // accepted transfer.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]["stock"]["quantite"], 2 * accepted.load());
  }
}

}  // namespace
}  // namespace tobaro::testing
