// Sales history, corrections and cancellations against the real service: each one moves stock,
// till and books in one transaction dated when it happens, leaves the books balanced back to
// where they were, and appends one link to the shop's tamper-evident sales journal.
#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <thread>

#include "support/catalogue_calls.hpp"
#include "support/sale_records.hpp"

namespace tobaro::testing {
namespace {

// Each test gets its own fixture object, so its own TestService, owner and admin caller. The
// helpers below all act as admin_ unless given another caller.
class HistoryTest : public ::testing::Test {
 protected:
  // SetUp must create the owner before logging in, because the login uses that owner's email and
  // password. admin_ pairs the token with the owner's shop id, which later requests send as the
  // shop they act on.
  void SetUp() override {
    owner_ = service_.create_first_owner();
    admin_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
  }

  // Builds one cart line through cart_line from a product object holding only the id, the name
  // "copie" and a stock quantity of 999. The price, quantity and per-line discount are passed
  // through. The list test expects the catalogue names back ("Riz", "Sel"), so the server does not
  // echo this name.
  static json line(std::int64_t id, std::int64_t prix, int quantite, std::int64_t remise = 0) {
    return cart_line({{"id", id}, {"nom", "copie"}, {"stock", {{"quantite", 999}}}}, prix, quantite,
                     0, remise);
  }

  // Posts a cash sale dated today in UTC and returns its venteID. If the sale is refused, it
  // returns 0 instead of throwing, and the EXPECT records the failure. A null caller means admin_.
  std::int64_t sell(const std::vector<json>& lines, std::int64_t total,
                    const json& extra = json::object(), const Caller* caller = nullptr) {
    json body = cash_sale(lines, total, utc_now("%Y-%m-%d"));
    // json::update overwrites top-level keys of the same name. Extras such as type_paiement or
    // montant_recu therefore replace what cash_sale put there.
    body.update(extra);
    const auto done = service_.post("/api/ventes", body, caller ? *caller : admin_);
    EXPECT_EQ(done.status, 201) << done.raw;
    return done.body.value("venteID", std::int64_t{0});
  }

  // A correction as the history screen sends it: product id, quantity kept, price, discount.
  static json correction(std::int64_t vente_id, const std::vector<json>& lines, std::int64_t gross,
                         std::int64_t remise = 0) {
    // Each entry is {product id, quantity kept, unit price, optional discount}; three-element
    // entries get discount 0. Quantities are what the customer keeps, not what comes back. In the
    // return test, sending {riz, 1, 1500} after selling 3 restocks 2, so stock goes from 7 to 9.
    json produits = json::array();
    for (const json& l : lines) {
      produits.push_back({{"produit", {{"id", l[0]}}},
                          {"quantite", l[1]},
                          {"prix_unitaire", l[2]},
                          {"remise", l.size() > 3 ? l[3] : json(0)}});
    }
    // Unlike sales, which carry only a day, a correction carries a full UTC timestamp. Its
    // milliseconds are always written as .000.
    return {{"vente_id", vente_id},
            {"produits", produits},
            {"montant_total", gross},
            {"remise", remise},
            {"date", utc_now("%Y-%m-%dT%H:%M:%S.000Z")}};
  }

  // Returns the json value itself, so tests can compare it directly with plain integers.
  json stock_of(std::int64_t id) {
    return find_in_catalogue(service_, admin_, id)["stock"]["quantite"];
  }

  // Every account's balance (debits − credits) as one text: the trial balance.
  std::string trial_balance() {
    std::string text;
    // Sums debit minus credit for each of these seven account numbers, giving text like "571=1000
    // 411=0 …". COALESCE turns an account with no lines into 0. The space after each value lets
    // find("571=1000 ") miss "571=10000". Accounts outside this list are never compared.
    for (const char* compte : {"571", "411", "521", "5521", "701", "7018", "7019"}) {
      text += std::string(compte) + "=" +
              std::to_string(service_.sql_number(
                  "SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM ecriture_lignes l "
                  "JOIN comptes c ON c.id = l.compte_id WHERE c.numero = '" +
                  std::string(compte) + "'")) +
              " ";
    }
    return text;
  }

  // Net till movements tied to one sale, or 0 if there are none. The tests expect the sale's own
  // takings not to count here. After paying back 3300 of a 4800 sale it reads -3300, and after the
  // cancellation that follows it reads -4800.
  std::int64_t till_movements(std::int64_t vente_id) {
    return service_.sql_number(
        "SELECT COALESCE(SUM(montant), 0) FROM mouvements_caisse WHERE vente_id = " +
        std::to_string(vente_id));
  }

  // The detail endpoint answers an array. The first element is taken, and an empty json value
  // comes back when the body is not a non-empty array.
  json detail(std::int64_t vente_id) {
    const auto answer = service_.get("/api/historique/" + std::to_string(vente_id), admin_);
    EXPECT_EQ(answer.status, 200) << answer.raw;
    return answer.body.is_array() && !answer.body.empty() ? answer.body[0] : json();
  }

  // Lists the sale's journal events in the order served. It also checks that each link's numero is
  // above the previous one, the first being above 0.
  std::vector<std::string> journal_events(std::int64_t vente_id) {
    std::vector<std::string> events;
    std::int64_t previous = 0;
    const json sale = detail(vente_id);
    for (const json& e : sale["journal"]) {
      EXPECT_GT(e["numero"].get<std::int64_t>(), previous);
      previous = e["numero"];
      events.push_back(e["evenement"]);
    }
    return events;
  }

  // Runs the service's verify-journal command as its own process. Tests read its exit code and its
  // standard output.
  ProcessResult verify_journal() { return service_.command({"verify-journal"}); }

  TestService service_;
  Owner owner_;
  Caller admin_;
};

// The list is read from one query, sale rows followed by their lines, into one record that is
// refilled for each sale: a sale must never keep the lines of the one read before it.
TEST_F(HistoryTest, TheListGivesEachSaleItsOwnLinesNewestFirst) {
  // The first string is the starting stock. A product created with "10" and sold three times reads
  // 7 in the next test.
  const std::int64_t riz = create_product(service_, admin_, "Riz", "50", "1500", "1000");
  const std::int64_t sel = create_product(service_, admin_, "Sel", "50", "200", "100");
  const std::int64_t the = create_product(service_, admin_, "Thé", "50", "700", "500");
  // Totals: 1500 + 2×200 + 700 = 2600 for the first sale, and 2×700 + 1500 = 2900 for the third.
  const std::int64_t first = sell({line(riz, 1500, 1), line(sel, 200, 2), line(the, 700, 1)}, 2600);
  const std::int64_t second = sell({line(sel, 200, 1)}, 200);
  const std::int64_t third = sell({line(the, 700, 2), line(riz, 1500, 1)}, 2900);

  const auto list = service_.get("/api/historique", admin_);
  ASSERT_EQ(list.status, 200) << list.raw;
  ASSERT_EQ(list.body.size(), 3u);
  // Expected newest first, and within each sale the lines in the order they were sold: the third
  // sale lists Thé before Riz.
  const std::vector<std::pair<std::int64_t, std::vector<std::string>>> expected = {
      {third, {"Thé", "Riz"}}, {second, {"Sel"}}, {first, {"Riz", "Sel", "Thé"}}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const json& sale = list.body[i];
    EXPECT_EQ(sale["id"], expected[i].first) << i;
    std::vector<std::string> names;
    for (const json& l : sale["detail_ventes"]) names.push_back(l["produit"]["nom"]);
    EXPECT_EQ(names, expected[i].second) << "vente " << sale["id"];
  }
  // The oldest sale's salt line must show quantity 2. The sale read just before it has a single
  // salt line of quantity 1, so a carried-over line would show here.
  EXPECT_EQ(list.body[2]["detail_ventes"][1]["quantite"], 2);
}

TEST_F(HistoryTest, AReturnThenACancellationLeaveStockTillAndBooksAsBeforeTheSale) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "10", "1500", "1000");
  const std::int64_t sel = create_product(service_, admin_, "Sel", "5", "200", "100");
  // Taken before any sale, so the final comparison proves the return and the cancellation together
  // undo the sale completely in the books.
  const std::string books_before = trial_balance();

  // 3 × 1500 + 2 × 200 = 4900, a discount of 100 on the salt line: net 4800.
  const std::int64_t id = sell({line(riz, 1500, 3), line(sel, 200, 2, 50)}, 4800,
                               {{"remise", 100}, {"montant_recu", 5000}});
  // 10 − 3 rice sold.
  EXPECT_EQ(stock_of(riz), 7);

  const auto list = service_.get("/api/historique", admin_);
  ASSERT_EQ(list.status, 200) << list.raw;
  ASSERT_EQ(list.body.size(), 1u);
  EXPECT_EQ(list.body[0]["montant_total"], 4800);
  EXPECT_EQ(list.body[0]["statut"], "payee");
  EXPECT_EQ(list.body[0]["detail_ventes"].size(), 2u);
  // The list leaves out the journal; only the detail endpoint carries it.
  EXPECT_FALSE(list.body[0].contains("journal"));

  // Keep one unit of rice and no salt: new gross 1500, no discount left; 3300 paid back.
  const auto returned = service_.post(
      "/api/retourvente", correction(id, {{riz, 1, 1500}, {sel, 0, 200, 0}}, 1500), admin_);
  ASSERT_EQ(returned.status, 200) << returned.raw;
  EXPECT_EQ(returned.message(), "Audit de retour validé");
  // Keeping 1 of 3 rice and 0 of 2 salt puts 2 of each back: rice 7 → 9, salt 3 → 5.
  EXPECT_EQ(stock_of(riz), 9);
  EXPECT_EQ(stock_of(sel), 5);
  // The refund is the old net minus the new one: 4800 − 1500 = 3300, paid out.
  EXPECT_EQ(till_movements(id), -3300);
  const json after = detail(id);
  EXPECT_EQ(after["montant_total"], 1500);
  EXPECT_EQ(after["remise"], 0);
  EXPECT_EQ(after["detail_ventes"][0]["quantite"], 1);
  EXPECT_EQ(after["detail_ventes"][1]["quantite"], 0);  // still listed, returned whole
  // One 'retour' stock movement per product that came back, rice and salt, so 2.
  EXPECT_EQ(service_.sql_number("SELECT COUNT(*) FROM mouvements_stock WHERE type = 'retour' "
                                "AND description = 'Retour sur vente #" +
                                std::to_string(id) + "'"),
            2);
  // The return row keeps the net before the correction, 4800, not the new 1500.
  EXPECT_EQ(service_.sql_number("SELECT ancien_net FROM retours_vente WHERE vente_id = " +
                                std::to_string(id)),
            4800);

  // As the screen sends it: a GET, never answered from a cache.
  const HttpResponse cancelled =
      HttpClient(service_.port())
          .request("GET", "/api/annulevente/" + std::to_string(id),
                   {{"Authorization", "Bearer " + admin_.token},
                    {"X-Boutique-Id", std::to_string(owner_.boutique_id)}},
                   "");
  ASSERT_EQ(cancelled.status, 200) << cancelled.body;
  EXPECT_EQ(json::parse(cancelled.body)["message"], "Vente annulée avec succès");
  EXPECT_EQ(cancelled.header("Cache-Control"), "no-store");

  // The last unit of rice returns: 9 + 1. Salt was already all back.
  EXPECT_EQ(stock_of(riz), 10);
  EXPECT_EQ(stock_of(sel), 5);
  EXPECT_EQ(till_movements(id), -4800);  // the sale's own 4800 in, all of it back out
  // Every listed account is back to its balance from before the sale.
  EXPECT_EQ(trial_balance(), books_before);
  EXPECT_EQ(service_.sql_number("SELECT COUNT(*) FROM ecritures WHERE source_type = 'annulation' "
                                "AND source_id = " +
                                std::to_string(id)),
            1);
  const json gone = detail(id);
  EXPECT_EQ(gone["statut"], "annulee");
  EXPECT_EQ(gone["montant_restant"], 0);
  // Three links in order: the sale, the return, the cancellation. Index 1 is the return carrying
  // the -3300 refund.
  EXPECT_EQ(journal_events(id), (std::vector<std::string>{"vente", "retour", "annulation"}));
  EXPECT_EQ(gone["journal"][1]["montant"], -3300);

  // Still listed, but out of the shop's turnover and top sellers.
  EXPECT_EQ(service_.get("/api/historique", admin_).body[0]["statut"], "annulee");
  const auto shop =
      service_.get("/api/boutiques/" + std::to_string(owner_.boutique_id) + "/stats", admin_);
  ASSERT_EQ(shop.status, 200) << shop.raw;
  // A cancelled sale counts neither in the sales count, nor in revenue, nor in top products.
  EXPECT_EQ(shop.body["stats"]["sales_count"], 0) << shop.raw;
  EXPECT_EQ(shop.body["stats"]["total_revenue"], 0) << shop.raw;
  EXPECT_TRUE(shop.body["stats"]["top_products"].empty()) << shop.raw;

  const ProcessResult verified = verify_journal();
  EXPECT_EQ(verified.exit_code, 0) << verified.output;
  // Three journal lines in the whole shop: this sale's three events.
  EXPECT_NE(verified.out.find("OK, 3 lignes"), std::string::npos) << verified.out;
}

TEST_F(HistoryTest, APartialReturnOnACreditSaleLowersTheRemainderAndRefundsOnlyTheExcess) {
  const std::int64_t huile = create_product(service_, admin_, "Huile", "10", "1000", "700");
  const std::string books_before = trial_balance();
  // 4 × 1000 on credit, 1500 paid in advance: 2500 owed.
  const std::int64_t id = sell({line(huile, 1000, 4)}, 4000,
                               {{"type_paiement", "credit"},
                                {"moyen_paiement", "credit"},
                                {"montant_recu", 0},
                                {"montant_avance", 1500},
                                {"client_nom", "Awa"}});

  struct Step {
    int kept;
    std::int64_t restant;
    std::int64_t till;  // money paid back so far
    const char* statut;
  };
  // Keeping 3 makes the gross 3000, so 3000 − 1500 = 1500 is still owed and nothing is refunded.
  // Keeping 1 makes it 1000, below the 1500 advance: nothing is owed, 500 is refunded, and the
  // sale becomes payee. Steps run in order because the second starts from the first.
  for (const Step& step : {Step{3, 1500, 0, "credit"}, Step{1, 0, -500, "payee"}}) {
    SCOPED_TRACE(step.kept);
    const auto done = service_.post(
        "/api/retourvente", correction(id, {{huile, step.kept, 1000}}, step.kept * 1000), admin_);
    ASSERT_EQ(done.status, 200) << done.raw;
    const json sale = detail(id);
    EXPECT_EQ(sale["montant_restant"], step.restant);
    EXPECT_EQ(sale["statut"], step.statut);
    EXPECT_EQ(till_movements(id), step.till);
  }
  // 10 − 4 sold + 1 + 2 returned over the two steps.
  EXPECT_EQ(stock_of(huile), 9);
  // The customer owes nothing; the till kept 1500 − 500.
  EXPECT_NE(trial_balance().find("411=0 "), std::string::npos) << trial_balance();
  EXPECT_NE(trial_balance().find("571=1000 "), std::string::npos) << trial_balance();

  ASSERT_EQ(service_.post("/api/annulevente/" + std::to_string(id), json::object(), admin_).status,
            200);
  // The 500 already refunded plus the 1000 the till still held.
  EXPECT_EQ(till_movements(id), -1500);
  EXPECT_EQ(trial_balance(), books_before);
  EXPECT_EQ(stock_of(huile), 10);
}

TEST_F(HistoryTest, RefusedCorrectionsAndCancellationsWriteNothing) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "10", "1500", "1000");
  const std::int64_t sel = create_product(service_, admin_, "Sel", "10", "200", "100");
  // 3×1500 + 200 = 4700.
  const std::int64_t id = sell({line(riz, 1500, 3), line(sel, 200, 1)}, 4700);
  const std::int64_t cancelled = sell({line(riz, 1500, 1)}, 1500);
  // Cancelled here with DELETE. The "vente annulée deux fois" case below depends on this sale
  // already being cancelled.
  ASSERT_EQ(
      service_.request("DELETE", "/api/annulevente/" + std::to_string(cancelled), admin_).status,
      200);
  json proforma = cash_sale(json::array({line(riz, 1500, 1)}), 1500, utc_now("%Y-%m-%d"));
  proforma["is_proforma"] = true;
  const auto quote = service_.post("/api/ventes", proforma, admin_);
  ASSERT_EQ(quote.status, 201) << quote.raw;
  const std::int64_t proforma_id = quote.body["venteID"];

  // Another account's sale, and a cashier of another shop of this account.
  const std::int64_t other_owner = service_.create_owner("autre@exemple.com", "motdepasse-2");
  (void)other_owner;
  // The test relies on create_owner giving the new account a shop named 'Autre Compte', whose id
  // is read back with SQL.
  const Caller other{service_.login("autre@exemple.com", "motdepasse-2"),
                     service_.sql_number("SELECT id FROM boutiques WHERE nom = 'Autre Compte'")};
  const std::int64_t foreign_riz = create_product(service_, other, "Riz", "10", "1500", "1000");
  json foreign_sale =
      cash_sale(json::array({line(foreign_riz, 1500, 1)}), 1500, utc_now("%Y-%m-%d"));
  const auto foreign = service_.post("/api/ventes", foreign_sale, other);
  ASSERT_EQ(foreign.status, 201) << foreign.raw;
  const std::int64_t foreign_id = foreign.body["venteID"];
  const std::int64_t annexe = service_.create_shop(owner_.email, "Annexe");
  service_.create_user("caissier@exemple.com", "vendeur", annexe);
  // The cashier belongs to the Annexe shop but acts on the owner's main shop, which is what the
  // two 403 cases expect.
  const Caller outsider{service_.login("caissier@exemple.com", "secret-123"), owner_.boutique_id};

  // Row counts and sums over every table a return or cancellation writes, as one string. Any row a
  // refused request leaves behind changes at least one of them.
  const auto snapshot = [&] {
    std::string text;
    for (const char* query :
         {"SELECT COUNT(*) FROM retours_vente", "SELECT COUNT(*) FROM retour_lignes",
          "SELECT COUNT(*) FROM journal_ventes", "SELECT COUNT(*) FROM ecritures",
          "SELECT COUNT(*) FROM mouvements_caisse", "SELECT COUNT(*) FROM mouvements_stock",
          "SELECT SUM(quantite_milliemes) FROM stocks", "SELECT SUM(montant_total) FROM ventes",
          "SELECT SUM(quantite_milliemes + prix_unitaire + remise) FROM detail_ventes",
          "SELECT COUNT(*) FROM ventes WHERE statut = 'annulee'"}) {
      text += std::to_string(service_.sql_number(query)) + " ";
    }
    return text;
  };
  const std::string before = snapshot();

  struct Case {
    const char* name;
    std::function<ApiResponse()> send;
    int status;
    std::string message;
    // An empty message means the text is not checked. A null field means no errors key is checked.
    const char* field = nullptr;  // a field named in `errors`
  };
  // The inner lambda copies body and who because it runs after ret has returned, when the
  // arguments it was built from are gone. A default Caller has an empty token, which selects
  // admin_.
  const auto ret = [&](const json& body, const Caller& who = Caller{}) {
    return [&, body, who] {
      return service_.post("/api/retourvente", body, who.token.empty() ? admin_ : who);
    };
  };
  // Same copying as ret, for the sale id and the caller.
  const auto cancel = [&](std::int64_t vente, const Caller& who = Caller{}) {
    return [&, vente, who] {
      return service_.post("/api/annulevente/" + std::to_string(vente), json::object(),
                           who.token.empty() ? admin_ : who);
    };
  };
  const std::vector<Case> cases{
      {"plus rendu que vendu", ret(correction(id, {{riz, 4, 1500}, {sel, 1, 200}}, 6200)), 422,
       "Quantité retournée supérieure à la quantité vendue pour « Riz »"},
      {"ligne manquante", ret(correction(id, {{riz, 1, 1500}}, 1500)), 422, "Données invalides",
       "produits"},
      {"prix négatif", ret(correction(id, {{riz, 3, -1500}, {sel, 1, 200}}, 0)), 422,
       "Données invalides", "produits.0.prix_unitaire"},
      {"total faux", ret(correction(id, {{riz, 2, 1500}, {sel, 1, 200}}, 4700)), 422,
       "Le montant total ne correspond pas au détail du retour."},
      {"remise au-delà du brut", ret(correction(id, {{riz, 1, 1500}, {sel, 0, 200}}, 1500, 2000)),
       422, "Données invalides", "remise"},
      {"vente annulée deux fois", cancel(cancelled), 409, "Cette vente est déjà annulée."},
      {"retour sur vente annulée", ret(correction(cancelled, {{riz, 0, 1500}}, 0)), 409,
       "Cette vente est annulée : elle ne peut plus être corrigée."},
      {"retour sur pro-forma", ret(correction(proforma_id, {{riz, 0, 1500}}, 0)), 409,
       "Une pro-forma n'a ni stock ni encaissement à corriger."},
      {"retour sur vente d'un autre compte",
       ret(correction(foreign_id, {{foreign_riz, 0, 1500}}, 0)), 404, "Vente introuvable."},
      {"annulation d'une vente d'un autre compte", cancel(foreign_id), 404, "Vente introuvable."},
      {"caissier d'une autre boutique", cancel(id, outsider), 403, ""},
      {"retour par un caissier d'une autre boutique",
       ret(correction(id, {{riz, 0, 1500}, {sel, 0, 200}}, 0), outsider), 403, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ApiResponse answer = c.send();
    EXPECT_EQ(answer.status, c.status) << answer.raw;
    if (!c.message.empty()) {
      EXPECT_EQ(answer.message(), c.message) << answer.raw;
    }
    if (c.field) {
      EXPECT_TRUE(answer.body["errors"].contains(c.field)) << answer.raw;
    }
    // Compared after every case, so a write by any refused request fails that case by name.
    EXPECT_EQ(snapshot(), before);
  }
  // Another account's sale is answered like an id that does not exist: 404 in both cases.
  EXPECT_EQ(service_.get("/api/historique/" + std::to_string(foreign_id), admin_).status, 404);
  EXPECT_EQ(service_.get("/api/historique/999999", admin_).status, 404);
}

TEST_F(HistoryTest, AResentCorrectionUnderItsKeyIsAppliedOnce) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "10", "1500", "1000");
  const std::int64_t id = sell({line(riz, 1500, 4)}, 6000);
  // Keeping 2 of 4 returns 2 units and refunds 2×1500 = 3000.
  json body = correction(id, {{riz, 2, 1500}}, 3000);
  body["idempotency_key"] = "retour-7f3a";
  // Both sends answer 200 with the same message, but only the first is applied.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto done = service_.post("/api/retourvente", body, admin_);
    EXPECT_EQ(done.status, 200) << done.raw;
    EXPECT_EQ(done.message(), "Audit de retour validé");
  }
  // 10 − 4 + 2.
  EXPECT_EQ(stock_of(riz), 8);
  EXPECT_EQ(till_movements(id), -3000);
  EXPECT_EQ(count_rows(service_, "retours_vente"), 1);
  // Without a key, the same correction again finds nothing left to return.
  body.erase("idempotency_key");
  // With no key, the same body asks to keep 2 when 2 are already kept. It succeeds and changes
  // neither stock nor till.
  ASSERT_EQ(service_.post("/api/retourvente", body, admin_).status, 200);
  EXPECT_EQ(stock_of(riz), 8);
  EXPECT_EQ(till_movements(id), -3000);
}

TEST_F(HistoryTest, ProformaCancellationMovesNothingButIsRecorded) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "10", "1500", "1000");
  json proforma = cash_sale(json::array({line(riz, 1500, 2)}), 3000, utc_now("%Y-%m-%d"));
  proforma["is_proforma"] = true;
  const auto quote = service_.post("/api/ventes", proforma, admin_);
  ASSERT_EQ(quote.status, 201) << quote.raw;
  const std::int64_t id = quote.body["venteID"];
  // Cancelled through GET, the way the screen sends it.
  ASSERT_EQ(service_.get("/api/annulevente/" + std::to_string(id), admin_).status, 200);
  EXPECT_EQ(stock_of(riz), 10);
  // A pro-forma leaves no till movement, book entry or journal link when cancelled. It leaves only
  // one retours_vente row of nature 'annulation' and the annulee status.
  EXPECT_EQ(count_rows(service_, "mouvements_caisse"), 0);
  EXPECT_EQ(count_rows(service_, "ecritures"), 0);
  EXPECT_EQ(count_rows(service_, "journal_ventes"), 0);
  EXPECT_EQ(count_rows(service_, "retours_vente", "nature = 'annulation'"), 1);
  EXPECT_EQ(detail(id)["statut"], "annulee");
}

// A thousand events of every kind chain and verify; a row changed afterwards is named.
TEST_F(HistoryTest, TheJournalVerifiesAndNamesTheFirstAlteredRow) {
  // Starting stock 100000, far above the 500 units×2 sold.
  const std::int64_t riz = create_product(service_, admin_, "Riz", "100000", "1500", "1000");
  std::vector<std::int64_t> ids;
  for (int batch = 0; batch < 5; ++batch) {
    json ventes = json::array();
    for (int i = 0; i < 100; ++i) {
      json body = cash_sale(json::array({line(riz, 1500, 2)}), 3000, utc_now("%Y-%m-%d"));
      // Offline ids are unique across batches, so each of the 500 sales is stored once.
      body["offline_id"] = "off_" + std::to_string(batch) + "_" + std::to_string(i);
      body["boutique_id"] = owner_.boutique_id;
      ventes.push_back(body);
    }
    const auto synced = service_.post("/api/ventes/sync-offline", {{"ventes", ventes}}, admin_);
    ASSERT_EQ(synced.status, 200) << synced.raw;
    ASSERT_EQ(synced.body["synced"].size(), 100u) << synced.raw;
    for (const json& s : synced.body["synced"]) ids.push_back(s["venteID"]);
  }
  // Even positions get a return and odd ones a cancellation. 500 sales + 250 returns + 250
  // cancellations = 1000 journal links.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i % 2 == 0) {
      ASSERT_EQ(
          service_.post("/api/retourvente", correction(ids[i], {{riz, 1, 1500}}, 1500), admin_)
              .status,
          200);
    } else {
      ASSERT_EQ(service_.post("/api/annulevente/" + std::to_string(ids[i]), json::object(), admin_)
                    .status,
                200);
    }
  }
  ASSERT_EQ(count_rows(service_, "journal_ventes"), 1000);
  const ProcessResult intact = verify_journal();
  EXPECT_EQ(intact.exit_code, 0) << intact.output;
  EXPECT_NE(intact.out.find("OK, 1000 lignes"), std::string::npos) << intact.out;

  // The journal refuses changes; with the guard dropped by hand, a changed amount shows.
  EXPECT_ANY_THROW(service_.sql("UPDATE journal_ventes SET montant = 0 WHERE numero = 1"));
  EXPECT_ANY_THROW(service_.sql("DELETE FROM journal_ventes WHERE numero = 1000"));
  // The tampering step runs only when testing_on_postgres() is false, since it drops the trigger
  // by name through service_.sql.
  if (!testing_on_postgres()) {
    service_.sql(
        "DROP TRIGGER journal_ventes_sans_modification; "
        "UPDATE journal_ventes SET montant = montant + 1 WHERE numero = 637");
    const ProcessResult broken = verify_journal();
    EXPECT_NE(broken.exit_code, 0) << broken.output;
    EXPECT_NE(broken.out.find("ROMPU à la ligne n° 637"), std::string::npos) << broken.output;
  }
}

// Tills selling at once, and two of them cancelling the same sale: every sale is one link,
// one cancellation wins, the other is told the sale is already cancelled.
TEST_F(HistoryTest, RacingTillsKeepTheChainIntact) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "1000", "1500", "1000");
  constexpr int kTills = 4;
  constexpr int kSales = 10;
  // Holds all four tills until each has its client and headers ready, so their sales overlap.
  std::barrier start(kTills);
  // Each thread appends only to its own vector, so no lock is needed. The vectors are read after
  // join.
  std::vector<std::vector<std::int64_t>> sold(kTills);
  const auto till = [&](int which) {
    HttpClient client(service_.port());
    const HeaderList headers{{"Authorization", "Bearer " + admin_.token},
                             {"X-Boutique-Id", std::to_string(owner_.boutique_id)},
                             {"Content-Type", "application/json"}};
    start.arrive_and_wait();
    for (int i = 0; i < kSales; ++i) {
      const json body = cash_sale(json::array({line(riz, 1500, 1)}), 1500, utc_now("%Y-%m-%d"));
      const HttpResponse answer = client.request("POST", "/api/ventes", headers, body.dump());
      // Parsing without exceptions gives a discarded value on a bad body, instead of throwing
      // inside the thread. Only 201 answers are recorded anyway.
      const json parsed = json::parse(answer.body, nullptr, false);
      if (answer.status == 201) sold[which].push_back(parsed["venteID"]);
    }
  };
  std::vector<std::thread> tills;
  for (int i = 0; i < kTills; ++i) tills.emplace_back(till, i);
  for (auto& t : tills) t.join();
  for (const auto& ids : sold) EXPECT_EQ(ids.size(), std::size_t{kSales});

  const std::int64_t target = sold[0][0];
  std::barrier both(2);
  // Each slot is written by one thread only and read after both joins.
  int statuses[2] = {0, 0};
  const auto canceller = [&](int which) {
    HttpClient client(service_.port());
    const HeaderList headers{{"Authorization", "Bearer " + admin_.token},
                             {"X-Boutique-Id", std::to_string(owner_.boutique_id)}};
    both.arrive_and_wait();
    statuses[which] =
        client.request("POST", "/api/annulevente/" + std::to_string(target), headers, "{}").status;
  };
  std::thread a(canceller, 0);
  std::thread b(canceller, 1);
  a.join();
  b.join();
  // Exactly one of the two cancellations wins with 200; the other gets 409.
  EXPECT_EQ(std::min(statuses[0], statuses[1]), 200);
  EXPECT_EQ(std::max(statuses[0], statuses[1]), 409);
  // 40 units sold and one returned by the cancellation: 1000 − 40 + 1 = 961.
  EXPECT_EQ(stock_of(riz), 1000 - kTills * kSales + 1);

  const ProcessResult verified = verify_journal();
  EXPECT_EQ(verified.exit_code, 0) << verified.output;
  // 4 tills × 10 sales + 1 cancellation = 41 links.
  EXPECT_NE(verified.out.find("OK, " + std::to_string(kTills * kSales + 1) + " lignes"),
            std::string::npos)
      << verified.out;
}

}  // namespace
}  // namespace tobaro::testing
