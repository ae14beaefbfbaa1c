// The customer file against the real service: creation with its refusals (name, e-mail,
// ceiling, the same phone however typed, two tills at once), the figures computed from the
// sales after a return and a cancellation, the 360° profile, loyalty tiers and ranking, and a
// delete refused while the customer has sales.
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "support/catalogue_calls.hpp"
#include "support/sale_records.hpp"

namespace tobaro::testing {
namespace {

// Each test gets a fresh service, an owner logged in for the first shop as admin_, and one product
// riz_ that every sale in this file uses.
class CustomersTest : public ::testing::Test {
 protected:
  // The order matters: the login needs the owner's credentials, and create_product needs the
  // logged-in admin_.
  void SetUp() override {
    owner_ = service_.create_first_owner();
    admin_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
    riz_ = create_product(service_, admin_, "Riz", "100", "1500", "1000");
  }

  // The product copy inside the cart line carries only an id, a placeholder name and a large
  // stock; price and quantity are passed separately to cart_line.
  static json line(std::int64_t id, std::int64_t prix, int quantite) {
    return cart_line({{"id", id}, {"nom", "copie"}, {"stock", {{"quantite", 999}}}}, prix,
                     quantite);
  }

  // Builds a full create body with every customer field blank or null; extra is merged over it, so
  // form("Moussa", "", {{"email", "moussa@"}}) changes only the e-mail.
  static json form(const std::string& nom, const std::string& telephone = "",
                   const json& extra = json::object()) {
    json body{{"id", nullptr}, {"nom", nom},    {"telephone", telephone},
              {"email", ""},   {"adresse", ""}, {"plafond_credit", nullptr},
              {"nif", ""},     {"rccm", ""},    {"notes", ""}};
    body.update(extra);
    return body;
  }

  // A sale of `quantite` × 1 500 F of rice to the customer of `phone`; on credit with
  // `avance` paid when `credit`.
  std::int64_t sell(int quantite, const std::string& phone, bool credit = false,
                    std::int64_t avance = 0, const std::string& nom = "Awa Traoré") {
    // The cash sale is dated today and its total is always 1 500 × quantite, e.g. 3 rice give 4
    // 500.
    json body =
        cash_sale(json::array({line(riz_, 1500, quantite)}), 1500 * quantite, utc_now("%Y-%m-%d"));
    body.update({{"client_nom", nom}, {"client_numero", phone}});
    // On credit the amount received and the advance are both avance with no change given, so
    // sell(2, phone, true, 1000) records 3 000 with 2 000 still owed.
    if (credit) {
      body.update({{"type_paiement", "credit"},
                   {"moyen_paiement", "credit"},
                   {"montant_recu", avance},
                   {"montant_avance", avance},
                   {"monnaie_rendue", 0}});
    }
    // EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function returning a
    // value; a failed sale returns id 0.
    const auto done = service_.post("/api/ventes", body, admin_);
    EXPECT_EQ(done.status, 201) << done.raw;
    return done.body.value("venteID", std::int64_t{0});
  }

  // Scans the shop's whole list; a customer that is not found yields a null json, which the delete
  // check relies on.
  json customer(std::int64_t id) {
    const auto list = service_.get("/api/clients", admin_);
    EXPECT_EQ(list.status, 200) << list.raw;
    for (const json& c : list.body) {
      if (c["id"] == id) return c;
    }
    return json();
  }

  TestService service_;
  Owner owner_;
  Caller admin_;
  std::int64_t riz_ = 0;
};

TEST_F(CustomersTest, CreationChecksItsFieldsAndKeepsOnePhonePerShop) {
  const auto created = service_.post("/api/clients",
                                     form("  Awa Traoré ", "70 12 34 56",
                                          {{"email", "awa@exemple.ml"},
                                           {"plafond_credit", 500000},
                                           {"nif", "NIF-1"},
                                           {"notes", "Cliente du marché"}}),
                                     admin_);
  ASSERT_EQ(created.status, 201) << created.raw;
  const json& c = created.body["client"];
  // The name comes back trimmed, the phone as typed, an empty rccm as null, and no tier key while
  // the customer is below every threshold.
  EXPECT_EQ(c["nom"], "Awa Traoré");
  EXPECT_EQ(c["telephone"], "70 12 34 56");
  EXPECT_EQ(c["plafond_credit"], 500000);
  EXPECT_EQ(c["rccm"], nullptr);
  EXPECT_EQ(c["total_achats"], 0);
  EXPECT_EQ(c["points_fidelite"], 0);
  EXPECT_FALSE(c.contains("tier"));

  // Each refusal must answer 422 with its exact message and name its field under errors.
  const struct {
    json body;
    const char* field;
    const char* message;
  } refused[] = {
      {form("   "), "nom", "Le nom du client est obligatoire"},
      {form("Moussa", "", {{"email", "moussa@"}}), "email", "L'adresse e-mail n'est pas valide."},
      {form("Moussa", "", {{"plafond_credit", -5}}), "plafond_credit",
       "Le plafond de crédit doit être un nombre entier de francs positif ou nul."},
      {form("Moussa", "", {{"plafond_credit", "beaucoup"}}), "plafond_credit",
       "Le plafond de crédit doit être un nombre entier de francs positif ou nul."},
      {form("Moussa", "", {{"nom", std::string(256, 'x')}}), "nom",
       "Le nom ne peut pas dépasser 255 caractères."},
      // The same number written with the country code and other spacing.
      {form("Awa bis", "+223 70123456"), "telephone", "Un client avec ce numéro existe déjà."},
      {json::array({1, 2}), "nom", "Le nom du client est obligatoire"},
  };
  for (const auto& r : refused) {
    const auto answer = service_.post("/api/clients", r.body, admin_);
    EXPECT_EQ(answer.status, 422) << r.body.dump() << answer.raw;
    EXPECT_EQ(answer.message(), r.message) << answer.raw;
    EXPECT_TRUE(answer.body["errors"].contains(r.field)) << answer.raw;
  }
  // After all the refusals only Awa's row exists.
  EXPECT_EQ(count_rows(service_, "clients"), 1);

  // An edit to another customer's number is refused too; to its own number it is not.
  const auto moussa = service_.post("/api/clients", form("Moussa", "66 00 00 01"), admin_);
  ASSERT_EQ(moussa.status, 201) << moussa.raw;
  const std::string moussa_path = "/api/clients/" + moussa.body["client"]["id"].dump();
  // "70123456" has the same key as Awa's "70 12 34 56", so the edit is refused.
  EXPECT_EQ(service_.request("PUT", moussa_path, admin_, form("Moussa", "70123456")).status, 422);
  const auto renamed = service_.request("PUT", moussa_path, admin_, json{{"nom", "Moussa Keïta"}});
  ASSERT_EQ(renamed.status, 200) << renamed.raw;
  // Fields the body did not carry are kept.
  EXPECT_EQ(renamed.body["client"]["telephone"], "66 00 00 01");
  EXPECT_EQ(renamed.body["client"]["nom"], "Moussa Keïta");

  // Another shop of the account has its own customers.
  const std::int64_t annexe = service_.create_shop(owner_.email, "Annexe");
  const Caller in_annexe{admin_.token, annexe};
  EXPECT_EQ(service_.post("/api/clients", form("Awa", "70 12 34 56"), in_annexe).status, 201);
  EXPECT_EQ(service_.get(moussa_path, in_annexe).status, 404);
}

TEST_F(CustomersTest, ACreationSentTwiceRecordsOneCustomerAndTwoTillsCollideCleanly) {
  // Sending the same idempotency key again answers 200 with the first customer rather than
  // creating another.
  json body = form("Fatou", "77 00 00 01", {{"idempotency_key", "cle-fatou-1"}});
  const auto first = service_.post("/api/clients", body, admin_);
  ASSERT_EQ(first.status, 201) << first.raw;
  const auto again = service_.post("/api/clients", body, admin_);
  ASSERT_EQ(again.status, 200) << again.raw;
  EXPECT_EQ(again.body["client"]["id"], first.body["client"]["id"]);
  EXPECT_EQ(count_rows(service_, "clients"), 1);

  // Two tills create the same new number at once, each with its own key: one customer.
  constexpr int kTills = 4;
  // The barrier releases all four threads at once, and each uses its own key so idempotency cannot
  // merge them; only the phone check can stop the duplicates.
  std::barrier start(kTills);
  std::vector<int> statuses(kTills);
  std::vector<std::string> messages(kTills);
  std::vector<std::thread> tills;
  for (int i = 0; i < kTills; ++i) {
    tills.emplace_back([&, i] {
      // Each till its own connection, as real tills.
      HttpClient client(service_.port());
      const HeaderList headers{{"Authorization", "Bearer " + admin_.token},
                               {"X-Boutique-Id", std::to_string(owner_.boutique_id)},
                               {"Content-Type", "application/json"}};
      const std::string body =
          form("Ibrahim", "65 43 21 09", {{"idempotency_key", "till-" + std::to_string(i)}}).dump();
      start.arrive_and_wait();
      const HttpResponse answer = client.request("POST", "/api/clients", headers, body);
      statuses[i] = answer.status;
      // Parsing without exceptions keeps a non-JSON answer from throwing inside the thread; the
      // message is then just empty.
      const json parsed = json::parse(answer.body, nullptr, false);
      messages[i] = parsed.is_object() ? parsed.value("message", "") : "";
    });
  }
  // Each thread writes only its own index of statuses and messages, and the vectors are read only
  // after every join.
  for (auto& t : tills) t.join();
  int created = 0;
  for (int i = 0; i < kTills; ++i) {
    if (statuses[i] == 201) {
      ++created;
    } else {
      EXPECT_EQ(statuses[i], 422);
      EXPECT_EQ(messages[i], "Un client avec ce numéro existe déjà.");
    }
  }
  EXPECT_EQ(created, 1);
  // "65 43 21 09" is an eight-digit local number, so its stored key gets the 223 prefix.
  EXPECT_EQ(count_rows(service_, "clients", "telephone_cle = '22365432109'"), 1);
}

TEST_F(CustomersTest, FiguresFollowReturnsAndCancellationsAndDeleteIsRefusedWithSales) {
  const auto created = service_.post("/api/clients", form("Awa Traoré", "70 12 34 56"), admin_);
  ASSERT_EQ(created.status, 201) << created.raw;
  const std::int64_t id = created.body["client"]["id"];

  // The sales name the customer by the number typed another way.
  const std::int64_t cash = sell(3, "70123456");  // 4 500, one rice returned: 3 000
  const std::int64_t credit = sell(2, "70 12 34 56", true, 1000);  // 3 000, 2 000 owed
  const std::int64_t cancelled = sell(1, "70123456");              // 1 500, cancelled
  json proforma = cash_sale(json::array({line(riz_, 1500, 9)}), 13500, utc_now("%Y-%m-%d"));
  proforma.update({{"client_nom", "Awa"}, {"client_numero", "70123456"}, {"is_proforma", true}});
  proforma.erase("type_paiement");
  proforma.erase("moyen_paiement");
  ASSERT_EQ(service_.post("/api/ventes", proforma, admin_).status, 201);

  const auto returned = service_.post("/api/retourvente",
                                      json{{"vente_id", cash},
                                           {"produits", json::array({{{"produit", {{"id", riz_}}},
                                                                      {"quantite", 2},
                                                                      {"prix_unitaire", 1500},
                                                                      {"remise", 0}}})},
                                           {"montant_total", 3000},
                                           {"remise", 0},
                                           {"date", utc_now("%Y-%m-%dT%H:%M:%S.000Z")}},
                                      admin_);
  ASSERT_EQ(returned.status, 200) << returned.raw;
  ASSERT_EQ(
      service_.post("/api/annulevente/" + std::to_string(cancelled), json::object(), admin_).status,
      200);

  // Worked figures: 3 000 left from the cash sale after the return plus 3 000 on credit gives 6
  // 000 over 2 sales; the cancelled sale and the proforma are excluded; points are (3 000 + 1 000)
  // / 1 000 = 4.
  const json c = customer(id);
  EXPECT_EQ(c["total_achats"], 6000);
  EXPECT_EQ(c["nb_achats"], 2);
  EXPECT_EQ(c["total_dette"], 2000);
  EXPECT_EQ(c["points_fidelite"], 4);  // 3 000 paid in cash + 1 000 of advance
  EXPECT_EQ(c["has_overdue"], false);
  EXPECT_EQ(c["max_days_overdue"], 0);

  const auto profile = service_.get("/api/clients/" + std::to_string(id), admin_);
  ASSERT_EQ(profile.status, 200) << profile.raw;
  // Average basket: 6 000 / 2 = 3 000.
  EXPECT_EQ(profile.body["client"]["panier_moyen"], 3000);
  EXPECT_EQ(profile.body["aging"]["current"], 2000);
  EXPECT_EQ(profile.body["aging"]["over60"], 0);
  ASSERT_EQ(profile.body["ventes"].size(), 2u);
  for (const json& v : profile.body["ventes"]) {
    EXPECT_TRUE(v["id"] == cash || v["id"] == credit) << v.dump();
  }
  EXPECT_EQ(profile.body["paiements"].size(), 0u);
  ASSERT_TRUE(profile.body.contains("whatsapp_link"));
  // The link is built on the phone key, and rfind at position 0 checks that it is a prefix.
  EXPECT_EQ(profile.body["whatsapp_link"].get<std::string>().rfind("https://wa.me/22370123456?", 0),
            0u);
  EXPECT_NE(
      profile.body["whatsapp_message"].get<std::string>().find("#FAC-" + std::to_string(credit)),
      std::string::npos);

  // An installment: it shows in the profile and earns its points.
  const auto paid = service_.post("/api/credits/payments",
                                  json{{"vente_id", credit},
                                       {"montant", 1500},
                                       {"mode_paiement", "Espèces"},
                                       {"notes", "Acompte"}},
                                  admin_);
  // After 1 500 more paid, the debt is 2 000 − 1 500 = 500 and the points are (3 000 + 1 000 + 1
  // 500) / 1 000 = 5, rounded down.
  ASSERT_EQ(paid.status, 201) << paid.raw;
  const auto after = service_.get("/api/clients/" + std::to_string(id), admin_);
  ASSERT_EQ(after.body["paiements"].size(), 1u);
  EXPECT_EQ(after.body["paiements"][0]["montant"], 1500);
  EXPECT_EQ(after.body["paiements"][0]["notes"], "Acompte");
  EXPECT_EQ(after.body["client"]["points_fidelite"], 5);
  EXPECT_EQ(after.body["client"]["total_dette"], 500);

  // Overdue once the due date has passed.
  service_.sql("UPDATE ventes SET date_echeance = '2000-01-01' WHERE id = " +
               std::to_string(credit));
  EXPECT_EQ(customer(id)["has_overdue"], true);
  EXPECT_GT(customer(id)["max_days_overdue"].get<std::int64_t>(), 9000);

  const auto refused = service_.request("DELETE", "/api/clients/" + std::to_string(id), admin_);
  EXPECT_EQ(refused.status, 422) << refused.raw;
  EXPECT_EQ(refused.message(), "Impossible de supprimer un client ayant des achats enregistrés.");
  EXPECT_FALSE(customer(id).is_null());

  // A customer without sales is deleted; afterwards both reading and deleting again answer 404.
  const auto lone = service_.post("/api/clients", form("Sans Achat"), admin_);
  const std::string lone_path = "/api/clients/" + lone.body["client"]["id"].dump();
  EXPECT_EQ(service_.request("DELETE", lone_path, admin_).status, 200);
  EXPECT_EQ(service_.get(lone_path, admin_).status, 404);
  EXPECT_EQ(service_.request("DELETE", lone_path, admin_).status, 404);
}

TEST_F(CustomersTest, TiersFollowTheShopsThresholdsAndTheRankingCountsPaidSales) {
  // Thresholds of this shop: 3 000, 6 000, 9 000 and 12 000 F.
  service_.sql(
      "UPDATE boutiques SET seuil_bronze = 3000, seuil_argent = 6000, seuil_or = 9000, "
      "seuil_platine = 12000");
  const struct {
    const char* nom;
    const char* phone;
    int quantite;
    const char* tier;
  } customers[] = {
      {"Sous le seuil", "70000001", 1, nullptr},  // 1 500
      {"Bronze juste", "70000002", 2, "Bronze"},  // 3 000
      {"Argent juste", "70000003", 4, "Argent"},  // 6 000
      {"Or juste", "70000004", 6, "VIP Or"},      // 9 000
      {"Platine", "70000005", 8, "VIP Platine"},  // 12 000
  };
  for (const auto& c : customers) sell(c.quantite, c.phone, false, 0, c.nom);
  // A credit sale still owed counts for the tier but does not rank.
  sell(2, "70000006", true, 0, "A crédit");
  // A purchase of more than a year ago does not count for the tier.
  const std::int64_t old = sell(10, "70000002", false, 0, "Bronze juste");
  service_.sql("UPDATE ventes SET date_vente = '2001-01-01T10:00:00.000Z' WHERE id = " +
               std::to_string(old));

  const auto list = service_.get("/api/clients", admin_);
  ASSERT_EQ(list.status, 200) << list.raw;
  for (const auto& c : customers) {
    const auto it = std::find_if(list.body.begin(), list.body.end(),
                                 [&](const json& j) { return j["nom"] == c.nom; });
    ASSERT_NE(it, list.body.end()) << c.nom;
    if (c.tier) {
      EXPECT_EQ((*it)["tier"], c.tier) << c.nom;
    } else {
      EXPECT_FALSE(it->contains("tier")) << c.nom << it->dump();
    }
  }

  const auto ranking = service_.get("/api/clientsfidele", admin_);
  ASSERT_EQ(ranking.status, 200) << ranking.raw;
  // Five entries: the five cash customers, without the unpaid credit customer.
  ASSERT_EQ(ranking.body.size(), 5u);
  EXPECT_EQ(ranking.body[0]["nom"], "Bronze juste");  // 3 000 + 15 000 of long ago
  EXPECT_EQ(ranking.body[0]["rank"], 1);
  EXPECT_EQ(ranking.body[0]["total_achats"], 18000);
  EXPECT_EQ(ranking.body[1]["nom"], "Platine");
  EXPECT_EQ(ranking.body[4]["nom"], "Sous le seuil");
  EXPECT_EQ(ranking.body[4]["total_achats"], 1500);
  EXPECT_EQ(ranking.body[4]["rank"], 5);
  for (const json& entry : ranking.body) EXPECT_NE(entry["nom"], "A crédit");
  const auto owing = std::find_if(list.body.begin(), list.body.end(),
                                  [](const json& j) { return j["nom"] == "A crédit"; });
  ASSERT_NE(owing, list.body.end());
  EXPECT_EQ((*owing)["tier"], "Bronze");

  // The seller keeps the list for offline sales but has no customer screens.
  service_.create_user("vendeur@exemple.com", "vendeur", owner_.boutique_id);
  // The seller can read the list, but is refused the ranking and customer creation.
  const Caller vendeur{service_.login("vendeur@exemple.com", "secret-123"), owner_.boutique_id};
  EXPECT_EQ(service_.get("/api/clients", vendeur).status, 200);
  EXPECT_EQ(service_.get("/api/clientsfidele", vendeur).status, 403);
  EXPECT_EQ(service_.post("/api/clients", form("Par le vendeur"), vendeur).status, 403);
}

}  // namespace
}  // namespace tobaro::testing
