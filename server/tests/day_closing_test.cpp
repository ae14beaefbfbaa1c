// The shop's day against the real service: a scripted day with every kind of takings gives the
// session figures of a hand-computed fixture; closing it books the discrepancy and keeps the
// books balanced; a closed day refuses what would change its cash and records what had
// already happened offline without touching the closing; reports and their documents.
#include <gtest/gtest.h>

#include <barrier>
#include <ctime>
#include <thread>

#include "support/catalogue_calls.hpp"
#include "support/pdf_text.hpp"
#include "support/sale_records.hpp"

namespace tobaro::testing {
namespace {

// Today's date in universal time as YYYY-MM-DD; utc_now takes a strftime-style format.
std::string today() { return utc_now("%Y-%m-%d"); }

// Each test gets a fresh TestService whose first owner is logged in as admin_, scoped to the
// owner's shop. Helpers turn sales, installments, expenses and closings into API calls on that
// service.
class DayClosingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = service_.create_first_owner();
    admin_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
    // Riz sells at 1 500 F and costs 1 000 F per bag, the two figures behind every expected total
    // below.
    riz_ = create_product(service_, admin_, "Riz", "1000", "1500", "1000");
  }

  json line(int quantite) {
    // The line carries a stock of 999, as the till screen would send it with the product.
    return cart_line({{"id", riz_}, {"nom", "Riz"}, {"stock", {{"quantite", 999}}}}, 1500,
                     quantite);
  }

  // A sale of `quantite` bags of rice at 1 500 F paid by `moyen` ("credit" with an advance).
  std::int64_t sell(int quantite, const std::string& moyen, std::int64_t avance = 0,
                    int expected = 201) {
    // The total is always 1 500 × quantite; for example, 20 bags give 30 000.
    json body = cash_sale(json::array({line(quantite)}), 1500 * quantite, today());
    body["moyen_paiement"] = moyen;
    if (moyen == "credit") {
      // The advance is what was paid at the till. So 5 000 on a 30 000 sale leaves 25 000 on
      // credit, the ventes_credit figure expected later.
      body.update({{"client_nom", "Awa"},
                   {"client_numero", "70 00 00 01"},
                   {"type_paiement", "credit"},
                   {"montant_recu", avance},
                   {"montant_avance", avance}});
    }
    const auto done = service_.post("/api/ventes", body, admin_);
    EXPECT_EQ(done.status, expected) << done.raw;
    // Returns the new sale's id, or 0 when the response has no venteID, as on a refused sale.
    return done.body.value("venteID", std::int64_t{0});
  }

  ApiResponse pay(std::int64_t vente, std::int64_t montant, const std::string& mode) {
    // An installment on a credit sale. The mode uses the labels of the installment screen
    // ("Espèces", "Mobile Money", …), not the lower-case keys used for sales.
    return service_.post("/api/credits/payments",
                         {{"vente_id", vente},
                          {"montant", montant},
                          {"date_paiement", today()},
                          {"mode_paiement", mode},
                          {"notes", ""}},
                         admin_);
  }

  ApiResponse spend(const std::string& type, std::int64_t montant, const std::string& mode) {
    // An expense in the owner's shop dated today; mode uses the same keys as sale payments.
    return service_.post("/api/expenses",
                         {{"type", type},
                          {"montant", montant},
                          {"mode_paiement", mode},
                          {"beneficiaire", "Fournisseur"},
                          {"reference_piece", ""},
                          {"description", ""},
                          {"date", today()},
                          {"boutique_id", owner_.boutique_id}},
                         admin_);
  }

  // One count per denomination key, zero for the others.
  static json counts(const std::map<std::string, int>& given) {
    // All eleven denomination keys are always present, and keys not in that list are dropped. For
    // example, {10000:2, 2000:1, 1000:1, 500:1} stands for 23 500 F.
    json out = json::object();
    for (const char* key : {"10000", "5000", "2000", "1000", "500", "coin_500", "coin_250",
                            "coin_200", "coin_100", "coin_50", "coin_25"}) {
      const auto it = given.find(key);
      out[key] = it == given.end() ? 0 : it->second;
    }
    return out;
  }

  ApiResponse close(const json& billetage, std::int64_t fond = 0,
                    const std::string& day = today()) {
    // total_especes_physique is sent as 0. The closing test below shows the server computes the
    // counted cash from billetage and ignores this field.
    return service_.post("/api/caisse/cloturer",
                         {{"date", day},
                          {"fond_de_caisse", fond},
                          {"total_especes_physique", 0},
                          {"billetage", billetage},
                          {"notes_cloture", "Fin de journée, écart à justifier"}},
                         admin_);
  }

  json session() {
    // Asserts success but still returns the body, so a failed call shows in the later comparisons
    // too.
    const auto status = service_.get("/api/caisse/session-status?date=" + today(), admin_);
    EXPECT_EQ(status.status, 200) << status.raw;
    return status.body;
  }

  std::int64_t balance(const std::string& compte) {
    // Net debit of one account over every journal line: positive on 571 (the till) means cash
    // held, and positive on 658 means charges booked.
    return service_.sql_number(
        "SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM ecriture_lignes l JOIN comptes c ON "
        "c.id = l.compte_id WHERE c.numero = '" +
        compte + "'");
  }

  // The scripted day: every means of payment, an advance, installments in each mode, a
  // return, a cancellation and expenses in each family of mode.
  void script_day() {
    sell(10, "especes");                                // 15 000 cash
    sell(4, "wave");                                    //  6 000
    sell(2, "orange_money");                            //  3 000
    sell(2, "moov_money");                              //  3 000
    sell(3, "carte");                                   //  4 500
    credit_ = sell(20, "credit", 5000);                 // 30 000, 5 000 paid at the till
    // Its id is kept so the sale can be cancelled below.
    const std::int64_t cancelled = sell(6, "especes");  // 9 000, then cancelled
    const std::int64_t returned = sell(4, "especes");   // 6 000, one bag brought back
    // Cancelling refunds the whole 9 000 in cash.
    ASSERT_EQ(service_.post("/api/annulevente/" + std::to_string(cancelled), json::object(), admin_)
                  .status,
              200);
    // The return sends the sale as it stands afterwards: 3 bags for 4 500 out of 6 000. That is
    // one bag and 1 500 given back.
    const auto back = service_.post(
        "/api/retourvente",
        {{"vente_id", returned},
         {"produits",
          {{{"produit", {{"id", riz_}}}, {"quantite", 3}, {"prix_unitaire", 1500}, {"remise", 0}}}},
         {"montant_total", 4500},
         {"remise", 0},
         {"date", utc_now("%Y-%m-%dT%H:%M:%S.000Z")}},
        admin_);
    ASSERT_EQ(back.status, 200) << back.raw;
    // Installments of 2 000 cash, 3 000 mobile money, and 1 000 + 500 bank (transfer and cheque),
    // 6 500 in all.
    for (const auto& [montant, mode] : std::vector<std::pair<int, std::string>>{
             {2000, "Espèces"}, {3000, "Mobile Money"}, {1000, "Virement"}, {500, "Chèque"}}) {
      ASSERT_EQ(pay(credit_, montant, mode).status, 201) << mode;
    }
    // Expenses total 2 500 + 1 000 + 4 000 + 300 = 7 800, of which only the 2 500 in cash leaves
    // the drawer.
    ASSERT_EQ(spend("loyer", 2500, "especes").status, 201);
    ASSERT_EQ(spend("transport", 1000, "wave").status, 201);
    ASSERT_EQ(spend("salaire", 4000, "cheque").status, 201);
    ASSERT_EQ(spend("autres", 300, "orange_money").status, 201);
  }

  TestService service_;
  Owner owner_;
  Caller admin_;
  std::int64_t riz_ = 0;
  std::int64_t credit_ = 0;
};

TEST_F(DayClosingTest, ScriptedDayGivesTheHandComputedSessionAndClosesWithItsShortageBooked) {
  ASSERT_NO_FATAL_FAILURE(script_day());
  // Before closing, the session is open and carries no closing details.
  const json status = session();
  EXPECT_EQ(status["is_closed"], false);
  EXPECT_FALSE(status.contains("cloture_info"));
  // Cash: 15 000 + 5 000 advance + 9 000 and 6 000 sold, less 9 000 and 1 500 refunded.
  EXPECT_EQ(status["flux_caisse"], (json{{"fond_de_caisse", 0},
                                         {"encaissements_especes", 24500},
                                         {"recouvrements_especes", 2000},
                                         {"decaissements_especes", 2500},
                                         {"solde_theorique", 24000}}));
  // The card figure holds card sales only; bank installments are kept apart as
  // recouvrements_banque (1 000 + 500).
  EXPECT_EQ(status["autres_modes"], (json{{"orange_money", 3000},
                                          {"moov_money", 3000},
                                          {"wave", 6000},
                                          {"carte", 4500},
                                          {"recouvrements_mobile_money", 3000},
                                          {"recouvrements_banque", 1500},
                                          {"ventes_credit", 25000}}));
  // Net: every sale but the cancelled one (66 000 + 1 500 returned later that day, taken off);
  // cost: 44 bags left sold at 1 000; profit 66 000 − 44 000 − 7 800.
  EXPECT_EQ(status["synthese_financiere"], (json{{"ventes_net", 66000},
                                                 {"nombre_ventes", 7},
                                                 {"total_depenses", 7800},
                                                 {"nombre_depenses", 4},
                                                 {"cout_marchandises", 44000},
                                                 {"benefice_net", 14200}}));

  // 23 500 counted for 24 000 expected: 500 short.
  const auto closed = close(counts({{"10000", 2}, {"2000", 1}, {"1000", 1}, {"500", 1}}));
  ASSERT_EQ(closed.status, 201) << closed.raw;
  const json& z = closed.body["ticket_z"];
  EXPECT_EQ(z["especes_physique"], 23500);
  EXPECT_EQ(z["solde_theorique"], 24000);
  EXPECT_EQ(z["ecart_caisse"], -500);
  EXPECT_EQ(z["caisse"], (json{{"fond_de_caisse", 0},
                               {"solde_theorique", 24000},
                               {"solde_physique", 23500},
                               {"ecart", -500}}));
  // Mobile money here is 6 000 + 3 000 + 3 000 from sales plus 3 000 in installments, giving 15
  // 000. The recovery total is all four installments, 6 500.
  EXPECT_EQ(z["ventes"], (json{{"nombre", 7},
                               {"total_global", 66000},
                               {"total_especes", 24500},
                               {"total_mobile_money", 15000},
                               {"total_credit", 25000},
                               {"total_recouvrement", 6500}}));
  EXPECT_EQ(z["depenses"], (json{{"total", 7800}, {"total_especes", 2500}}));
  // The card and bank figure is 4 500 card sales + 1 500 bank installments.
  EXPECT_EQ(z["carte_bancaire"], 6000);
  EXPECT_EQ(z["mobile_money"], 15000);
  // This is the shop's first closing, so its Ticket Z is number 1.
  EXPECT_EQ(z["numero_ticket_z"], 1);
  EXPECT_EQ(z["cloture_par"], "Awa Diallo");
  EXPECT_EQ(z["report_id"], closed.body["report"]["id"]);
  EXPECT_EQ(closed.body["report"]["statut_cloture"], "cloture");
  // The response carries a share link and a ready message that names the ticket number.
  EXPECT_NE(closed.body["whatsapp_link"].get<std::string>().find("https://wa.me/"),
            std::string::npos);
  EXPECT_NE(closed.body["whatsapp_message"].get<std::string>().find("Ticket Z n° 1"),
            std::string::npos);

  // The shortage is a sundry charge out of the till: the till's account now holds exactly
  // what was counted, and the books still balance.
  EXPECT_EQ(balance("658"), 300 + 500);  // the sundry expense and the shortage
  // The till account ends at the 24 000 expected less the 500 shortage.
  EXPECT_EQ(balance("571"), 23500);
  // Total debits equal total credits over the whole journal.
  EXPECT_EQ(service_.sql_number("SELECT SUM(debit) - SUM(credit) FROM ecriture_lignes"), 0);

  const json after = session();
  EXPECT_EQ(after["is_closed"], true);
  EXPECT_EQ(after["cloture_info"]["ecart_caisse"], -500);
  EXPECT_EQ(after["cloture_info"]["id"], closed.body["report"]["id"]);
  EXPECT_EQ(after["cloture_info"]["billetage"]["10000"], 2);
  // Closing leaves the day's cash figures exactly as they were just before it.
  EXPECT_EQ(after["flux_caisse"], status["flux_caisse"]);

  const auto ticket = service_.get(
      "/api/caisse/ticket-z/" + std::to_string(closed.body["report"]["id"].get<std::int64_t>()),
      admin_);
  ASSERT_EQ(ticket.status, 200) << ticket.raw;
  // The ticket fetched later by report id is identical to the one returned at closing.
  EXPECT_EQ(ticket.body, z);
}

TEST_F(DayClosingTest, ClosedDayRefusesTillOperationsButKeepsALateOfflineSaleOutOfItsSnapshot) {
  // Takings are 3 000 in cash and 6 000 on credit with no advance. The count of 2 000 + 1 000
  // below matches the cash, so the gap is 0.
  sell(2, "especes");
  credit_ = sell(4, "credit", 0);
  ASSERT_EQ(close(counts({{"2000", 1}, {"1000", 1}})).status, 201);
  // A snapshot that later steps must leave unchanged.
  const json before = session();

  // A second closing of the day is refused, whoever sends it.
  const auto again = close(counts({}));
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.message(), "La session de caisse de cette date est déjà clôturée.");

  // The message shows the date as day/month/year, cut from today's YYYY-MM-DD at offsets 8, 5 and
  // 0.
  const std::string closed_text = "La caisse du " + today().substr(8, 2) + "/" +
                                  today().substr(5, 2) + "/" + today().substr(0, 4) +
                                  " est déjà clôturée.";
  const auto sale =
      service_.post("/api/ventes", cash_sale(json::array({line(1)}), 1500, today()), admin_);
  // A cash sale, a cash installment and a cash expense would each change the closed drawer, so all
  // three get 422.
  EXPECT_EQ(sale.status, 422);
  EXPECT_EQ(sale.message(), closed_text);
  const auto installment = pay(credit_, 1000, "Espèces");
  EXPECT_EQ(installment.status, 422);
  EXPECT_EQ(installment.message(), closed_text);
  const auto expense = spend("transport", 700, "especes");
  EXPECT_EQ(expense.status, 422);
  EXPECT_EQ(expense.message(), closed_text);
  // Money that does not pass through the drawer is still taken.
  EXPECT_EQ(pay(credit_, 1000, "Mobile Money").status, 201);
  EXPECT_EQ(spend("transport", 700, "wave").status, 201);

  // A sale made offline before the closing reaches us now: kept, marked, out of the snapshot.
  json queued = cash_sale(json::array({line(3)}), 4500, today());
  queued["offline_id"] = "off_1_late";
  // The offline sale goes through the sync endpoint, which reports each sale it accepted under
  // synced.
  const auto synced = service_.post("/api/ventes/sync-offline", {{"ventes", {queued}}}, admin_);
  ASSERT_EQ(synced.status, 200) << synced.raw;
  ASSERT_EQ(synced.body["synced"].size(), 1u) << synced.raw;
  // The sale is kept but flagged as synced after its day was closed.
  EXPECT_EQ(service_.sql_number("SELECT late_sync FROM ventes WHERE offline_id = 'off_1_late'"), 1);
  const json after = session();
  // The session, closing details included, is unchanged by the late sale.
  EXPECT_EQ(after, before);

  // Regenerating the report takes the late sale into the day's figures, never into the
  // closing.
  const std::int64_t report = before["cloture_info"]["id"];
  const auto regenerated = service_.post("/api/rapports/generer", {{"date", today()}}, admin_);
  ASSERT_EQ(regenerated.status, 200) << regenerated.raw;
  EXPECT_EQ(regenerated.body["message"], "Rapport mis à jour");
  EXPECT_EQ(regenerated.body["report"]["id"], report);
  // The report's total now includes the late sale: 3 000 cash + 6 000 credit + 4 500 late.
  EXPECT_EQ(regenerated.body["report"]["total_ventes"], 3000 + 6000 + 4500);
  // The closing's gap stays 0; regenerating updates the same report id without recounting the
  // drawer.
  EXPECT_EQ(regenerated.body["report"]["ecart_caisse"], 0);
  EXPECT_EQ(session(), before);
  const auto ticket = service_.get("/api/caisse/ticket-z/" + std::to_string(report), admin_);
  // The Ticket Z still shows only the 9 000 taken before closing.
  EXPECT_EQ(ticket.body["total_ventes_net"], 9000);
}

TEST_F(DayClosingTest, TwoTillsClosingAtOnceLeaveOneClosing) {
  sell(1, "especes");
  std::array<int, 2> statuses{};
  std::barrier start(2);
  std::vector<std::thread> tills;
  for (int i = 0; i < 2; ++i) {
    // Each till has its own HttpClient, so the two closings arrive as separate requests. i is
    // captured by value, so each thread writes only its own slot.
    tills.emplace_back([&, i] {
      HttpClient client(service_.port());
      const json body{{"date", today()},
                      {"fond_de_caisse", 0},
                      {"billetage", counts({{"1000", 1}, {"500", 1}})},
                      {"notes_cloture", ""}};
      // Both bodies are built before the barrier releases the threads, so the two posts start as
      // close together as possible.
      start.arrive_and_wait();
      statuses[static_cast<std::size_t>(i)] =
          client
              .request("POST", "/api/caisse/cloturer",
                       {{"Authorization", "Bearer " + admin_.token},
                        {"X-Boutique-Id", std::to_string(*admin_.shop)},
                        {"Content-Type", "application/json"}},
                       body.dump())
              .status;
    });
  }
  for (auto& t : tills) t.join();
  // Sorting makes the check independent of which till won.
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::array<int, 2>{201, 409}));
  // The loser's 409 must leave no second closing and no second daily report.
  EXPECT_EQ(count_rows(service_, "clotures_caisse"), 1);
  EXPECT_EQ(count_rows(service_, "rapports_journaliers"), 1);
}

TEST_F(DayClosingTest, ClosingRefusesBadCountsAndFutureDays) {
  struct Case {
    std::string name;
    json body;
    int status;
    std::string field;
  };
  // Each case changes one field of a valid base body and must be refused without creating a
  // closing.
  const std::vector<Case> cases{
      {"compte négatif", {{"billetage", {{"5000", -3}}}}, 422, "billetage.5000"},
      {"compte fractionnaire", {{"billetage", {{"coin_25", 1.5}}}}, 422, "billetage.coin_25"},
      {"compte en texte", {{"billetage", {{"1000", "deux"}}}}, 422, "billetage.1000"},
      {"fond négatif", {{"fond_de_caisse", -1}}, 422, "fond_de_caisse"},
      {"date invalide", {{"date", "2025-02-30"}}, 422, "date"},
      {"demain", {{"date", "2999-01-01"}}, 422, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json body{{"date", today()}, {"fond_de_caisse", 0}, {"billetage", counts({})}};
    for (const auto& [key, value] : c.body.items()) {
      if (key == "billetage") {
        // Counts are merged key by key, so the other ten zero counts stay valid and only the named
        // one is bad.
        for (const auto& [k, v] : value.items()) body["billetage"][k] = v;
      } else {
        body[key] = value;
      }
    }
    const auto refused = service_.post("/api/caisse/cloturer", body, admin_);
    EXPECT_EQ(refused.status, c.status) << refused.raw;
    // The far-future case has no field name; only its status is checked.
    if (!c.field.empty()) {
      EXPECT_TRUE(refused.body["errors"].contains(c.field)) << refused.raw;
    }
    EXPECT_EQ(count_rows(service_, "clotures_caisse"), 0);
  }
  // The counted total is ours, whatever the screen sent.
  json body{{"date", today()},
            {"fond_de_caisse", 1000},
            {"total_especes_physique", 999999},
            {"billetage", counts({{"coin_25", 3}, {"coin_250", 1}})},
            {"notes_cloture", ""}};
  const auto closed = service_.post("/api/caisse/cloturer", body, admin_);
  ASSERT_EQ(closed.status, 201) << closed.raw;
  EXPECT_EQ(closed.body["ticket_z"]["especes_physique"], 325);
  EXPECT_EQ(closed.body["ticket_z"]["ecart_caisse"], 325 - 1000);
  // A surplus or shortage is booked; the next day's float is what was counted.
  EXPECT_EQ(balance("658"), 675);
}

TEST_F(DayClosingTest, ReportsListGenerateAndPrintTheirFigures) {
  ASSERT_NO_FATAL_FAILURE(script_day());
  // A past day without closing gets a report of its own; the future is refused.
  const auto past = service_.post("/api/rapports/generer", {{"date", "2025-01-06"}}, admin_);
  ASSERT_EQ(past.status, 201) << past.raw;
  EXPECT_EQ(past.body["message"], "Rapport généré avec succès");
  EXPECT_EQ(past.body["report"]["statut_cloture"], "ouvert");
  EXPECT_EQ(past.body["report"]["total_especes_physique"], nullptr);
  const auto future = service_.post("/api/rapports/generer", {{"date", "2999-01-01"}}, admin_);
  EXPECT_EQ(future.status, 422);
  EXPECT_EQ(future.message(), "La date du rapport ne peut pas être postérieure à aujourd'hui.");
  // Asking for a shop other than the caller's is forbidden, not merely empty.
  const auto other =
      service_.post("/api/rapports/generer", {{"date", today()}, {"boutique_id", 999}}, admin_);
  EXPECT_EQ(other.status, 403);

  const auto closed = close(counts({{"10000", 2}, {"2000", 1}, {"1000", 1}, {"500", 1}}));
  ASSERT_EQ(closed.status, 201) << closed.raw;
  const std::int64_t id = closed.body["report"]["id"];

  const auto list = service_.get("/api/rapports?page=1", admin_);
  ASSERT_EQ(list.status, 200) << list.raw;
  // Two reports exist: the past day's and today's closing.
  EXPECT_EQ(list.body["total"], 2);
  EXPECT_EQ(list.body["per_page"], 20);
  ASSERT_EQ(list.body["data"].size(), 2u);
  EXPECT_EQ(list.body["data"][0]["date"], today());  // newest first
  EXPECT_EQ(list.body["data"][0]["total_especes_physique"], 23500);
  EXPECT_EQ(list.body["data"][0]["ecart_caisse"], -500);
  EXPECT_EQ(list.body["data"][0]["boutique"]["devise"], "FCFA");
  const auto filtered =
      service_.get("/api/rapports?start_date=2025-01-01&end_date=2025-01-31", admin_);
  ASSERT_EQ(filtered.body["data"].size(), 1u);
  EXPECT_EQ(filtered.body["data"][0]["date"], "2025-01-06");
  // Text shared by both reports finds both; a year-month prefix finds only the report in that
  // month.
  EXPECT_EQ(service_.get("/api/rapports?search=centre", admin_).body["total"], 2);
  EXPECT_EQ(service_.get("/api/rapports?search=2025-01", admin_).body["total"], 1);

  // A raw client is used because the download is a binary PDF whose Content-Type header is
  // checked; pdf_text extracts its text for searching.
  HttpClient client(service_.port());
  const auto pdf = client.get("/api/rapports/" + std::to_string(id) + "/download",
                              {{"Authorization", "Bearer " + admin_.token},
                               {"X-Boutique-Id", std::to_string(*admin_.shop)}});
  ASSERT_EQ(pdf.status, 200);
  EXPECT_EQ(pdf.header("Content-Type"), "application/pdf");
  const std::string text = pdf_text(pdf.body);
  // Amounts print with spaces between thousands, and the count lines appear as quantity ×
  // denomination.
  for (const char* expected :
       {"RAPPORT DE CLÔTURE DE CAISSE", "TICKET Z N° 1", "Chiffre d'affaires net", "66 000 F",
        "14 200 F", "Espèces comptées", "23 500 F", "-500 F", "2 × 10 000 FCFA",
        "Fin de journée, écart à justifier"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }

  // A report of a day that was never closed has no Ticket Z; sending needs a provider.
  const std::int64_t open_id = past.body["report"]["id"];
  const auto no_ticket = service_.get("/api/caisse/ticket-z/" + std::to_string(open_id), admin_);
  // The past report was never closed, so it has no Ticket Z.
  EXPECT_EQ(no_ticket.status, 404);
  EXPECT_EQ(no_ticket.message(), "Aucune clôture de caisse pour ce rapport.");
  const auto send =
      service_.post("/api/rapports/" + std::to_string(id) + "/whatsapp", json::object(), admin_);
  // The test service has no WhatsApp provider configured, so sending is refused with 501.
  EXPECT_EQ(send.status, 501);
  EXPECT_EQ(send.message(), "L'envoi WhatsApp n'est pas configuré sur ce serveur.");
}

TEST_F(DayClosingTest, MoneyAt2330LocalTimeBelongsToThatLocalDay) {
  // A shop one hour east of Greenwich: its 10 March runs from 9 March 23:00 to 10 March 23:00
  // universal time.
  service_.sql("UPDATE boutiques SET time_zone = 'Africa/Lagos' WHERE id = " +
               std::to_string(owner_.boutique_id));
  const std::string shop = std::to_string(owner_.boutique_id);
  // The amounts are distinct powers of ten, so a sum shows exactly which rows a day counted. The
  // local day is expected to take the second and third rows (−10 − 100 = −110), and the next day
  // the fourth (−1 000).
  for (const auto& [instant, montant] : std::vector<std::pair<std::string, int>>{
           {"2026-03-09T22:59:59.000Z", -1},        // 9 March, 23:59:59 local
           {"2026-03-09T23:00:00.000Z", -10},       // 10 March, 00:00 local
           {"2026-03-10T22:30:00.000Z", -100},      // 10 March, 23:30 local
           {"2026-03-10T23:00:00.000Z", -1000}}) {  // 11 March, 00:00 local
    // Rows go straight into the table, bypassing the API, so only the day bucketing is tested.
    service_.sql(
        "INSERT INTO mouvements_caisse (boutique_id, date_mouvement, montant, moyen, "
        "motif) VALUES (" +
        shop + ", '" + instant + "', " + std::to_string(montant) + ", 'especes', 'retour')");
  }
  const auto day = service_.get("/api/caisse/session-status?date=2026-03-10", admin_);
  ASSERT_EQ(day.status, 200) << day.raw;
  EXPECT_EQ(day.body["flux_caisse"]["encaissements_especes"], -110);
  EXPECT_EQ(service_.get("/api/caisse/session-status?date=2026-03-11", admin_)
                .body["flux_caisse"]["encaissements_especes"],
            -1000);
}

TEST_F(DayClosingTest, TheInvoiceShowsTheShopsClockTime) {
  service_.sql("UPDATE boutiques SET time_zone = 'Africa/Lagos' WHERE id = " +
               std::to_string(owner_.boutique_id));
  // The shop's wall time is universal time plus 3 600 s, read back through gmtime.
  const std::time_t lagos_now = std::time(nullptr) + 3600;
  const std::int64_t id = sell(1, "especes");
  const auto invoice = service_.get("/api/facture/" + std::to_string(id), admin_);
  ASSERT_EQ(invoice.status, 200) << invoice.raw;
  // The invoice response is an array; its first element carries the formatted date.
  const std::string date = invoice.body[0]["dateFacture"];
  char hour[8];
  std::strftime(hour, sizeof hour, "%H:%M", std::gmtime(&lagos_now));
  // "YYYY-MM-DD HH:MM:SS" in Lagos, one hour ahead of universal time.
  ASSERT_EQ(date.size(), 19u) << date;
  // Only the hour is compared, at offsets 11–12 of "YYYY-MM-DD HH:MM:SS".
  EXPECT_EQ(date.substr(11, 2), std::string(hour).substr(0, 2)) << date;
}

TEST_F(DayClosingTest, AReportOfAnotherShopIsNotFound) {
  // The all-zero count closes the day with a single report, whose id is read straight from the
  // table.
  close(counts({}));
  const std::int64_t id = service_.sql_number("SELECT id FROM rapports_journaliers");
  const std::int64_t annexe = service_.create_shop(owner_.email, "Annexe");
  // The same login token with the other shop's id, so only the shop scope differs.
  const Caller there{admin_.token, annexe};
  // Another shop's report is reported as missing rather than forbidden, and the list for that shop
  // is empty.
  EXPECT_EQ(service_.get("/api/caisse/ticket-z/" + std::to_string(id), there).status, 404);
  EXPECT_EQ(service_.get("/api/rapports", there).body["total"], 0);
  // The other shop's day is its own: still open.
  EXPECT_EQ(service_.get("/api/caisse/session-status", there).body["is_closed"], false);
}

}  // namespace
}  // namespace tobaro::testing
