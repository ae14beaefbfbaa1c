// Credit files against the real service: installments in one transaction with their ledger
// entry and cash movement, refused cleanly when they should be, never taking a balance below
// zero however many tills pay at once; the aged balance; proformas converted once; the three
// documents of a sale.
#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <ctime>
#include <thread>

#include "support/catalogue_calls.hpp"
#include "support/pdf_text.hpp"
#include "support/sale_records.hpp"

namespace tobaro::testing {
namespace {

// "YYYY-MM-DD" of today (UTC, the shop's zone by default) moved by `days`.
std::string day_from_today(int days) {
  // The offset is whole days of 86 400 seconds added to the current time, so -61 gives the
  // calendar day 61 days before today in UTC; gmtime_r fills the fields and the 16-byte buffer
  // easily holds the ten characters plus the terminator.
  const std::time_t at = std::time(nullptr) + static_cast<std::time_t>(days) * 86400;
  std::tm tm{};
  gmtime_r(&at, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

// Fixture for the credit tests: gtest builds a new fixture for each test, so every test starts
// from its own TestService with one owner, a logged-in admin caller and one product.
class CreditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the owner must exist before logging in, and the caller is needed to
    // create the product. Rice gets a stock of 100, a sale price of 1 500 and a purchase price of
    // 1 000, the argument order the later stock and price checks rely on.
    owner_ = service_.create_first_owner();
    admin_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
    riz_ = create_product(service_, admin_, "Riz", "100", "1500", "1000");
  }

  // The cart line carries a copy of the product with a made-up name and a stock of 999. The
  // service still uses the product's real stock, as the refused conversion of sugar with only 2 in
  // stock shows, so only the id and the price here matter.
  static json line(std::int64_t id, std::int64_t prix, int quantite) {
    return cart_line({{"id", id}, {"nom", "copie"}, {"stock", {{"quantite", 999}}}}, prix,
                     quantite);
  }

  // A credit sale of `quantite` × 1 500 F of rice with `avance` paid at the till.
  std::int64_t credit_sale(int quantite, std::int64_t avance, const std::string& client = "Awa",
                           const std::string& phone = "70 00 00 01",
                           const std::string& day = day_from_today(0)) {
    // The cash-sale body is built first and then overwritten into a credit sale: the advance is
    // both the amount received and the advance, with no change given. For example 20 units and 3
    // 000 down make a 30 000 sale leaving 27 000 owed. If the sale is refused the status check
    // fails and 0 is returned as the id.
    json body = cash_sale(json::array({line(riz_, 1500, quantite)}), 1500 * quantite, day);
    body.update({{"client_nom", client},
                 {"client_numero", phone},
                 {"type_paiement", "credit"},
                 {"moyen_paiement", "credit"},
                 {"montant_recu", avance},
                 {"montant_avance", avance},
                 {"monnaie_rendue", 0}});
    const auto done = service_.post("/api/ventes", body, admin_);
    EXPECT_EQ(done.status, 201) << done.raw;
    return done.body.value("venteID", std::int64_t{0});
  }

  std::int64_t proforma(int quantite, const std::string& client = "Moussa") {
    json body =
        cash_sale(json::array({line(riz_, 1500, quantite)}), 1500 * quantite, day_from_today(0));
    // A quote is the same cart marked as a proforma with a customer, and the payment type and
    // means are removed because a quote takes no payment.
    body.update({{"client_nom", client}, {"client_numero", "66 11 22 33"}, {"is_proforma", true}});
    body.erase("type_paiement");
    body.erase("moyen_paiement");
    const auto done = service_.post("/api/ventes", body, admin_);
    EXPECT_EQ(done.status, 201) << done.raw;
    return done.body.value("venteID", std::int64_t{0});
  }

  // Posts one installment dated today with empty notes; `extra` is merged last, so json::update
  // lets it replace any of these fields, for example a future date, notes or an idempotency key.
  ApiResponse pay(std::int64_t vente, const json& montant, const std::string& mode = "Espèces",
                  const json& extra = json::object()) {
    json body{{"vente_id", vente},
              {"montant", montant},
              {"date_paiement", day_from_today(0)},
              {"mode_paiement", mode},
              {"notes", ""}};
    body.update(extra);
    return service_.post("/api/credits/payments", body, admin_);
  }

  std::int64_t number(const std::string& sql) { return service_.sql_number(sql); }

  // Σ of one side of account `compte` over the entries of a source type.
  std::int64_t posted(const std::string& source, const std::string& compte,
                      const std::string& side) {
    // Sums the debit or credit column of every ledger line posted to account `compte` by entries
    // whose source type is `source`; COALESCE turns "no lines" into 0 rather than null.
    return number("SELECT COALESCE(SUM(l." + side +
                  "), 0) FROM ecriture_lignes l JOIN comptes c ON c.id = l.compte_id JOIN "
                  "ecritures e ON e.id = l.ecriture_id WHERE e.source_type = '" +
                  source + "' AND c.numero = '" + compte + "'");
  }

  // A single figure that any accepted installment moves: it adds payment, ledger and till rows and
  // lowers the remaining balances. The refusal tests take it before and check it after each call
  // to prove nothing was written.
  std::int64_t written() {
    return count_rows(service_, "paiements_credit") + count_rows(service_, "ecritures") +
           count_rows(service_, "mouvements_caisse") +
           number("SELECT COALESCE(SUM(montant_restant), 0) FROM ventes");
  }

  json stock_of(std::int64_t id) {
    // Reads the product's current quantity from the catalogue listing, left as json so it compares
    // directly with plain numbers.
    return find_in_catalogue(service_, admin_, id)["stock"]["quantite"];
  }

  HttpResponse pdf(const json& body, const Caller& caller) {
    // A raw HTTP client is used because the answer is a PDF, not JSON; the bearer token and the
    // caller's shop id are set by hand, so the caller must have a shop.
    HttpClient client(service_.port());
    return client.request("POST", "/api/pdf/generate",
                          {{"Authorization", "Bearer " + caller.token},
                           {"X-Boutique-Id", std::to_string(*caller.shop)},
                           {"Content-Type", "application/json"}},
                          body.dump());
  }

  TestService service_;
  Owner owner_;
  Caller admin_;
  std::int64_t riz_ = 0;
};

// The three installments of 9 000 bring the 27 000 owed to zero, one per payment mode.
TEST_F(CreditTest, ThreeInstallmentsSettleTheSaleOnTheirTreasuryAccounts) {
  // 20 × 1 500 = 30 000, 3 000 paid at the till: 27 000 owed.
  const std::int64_t vente = credit_sale(20, 3000);
  const std::string id = std::to_string(vente);
  // Only the unpaid part reaches account 411: 30 000 total minus the 3 000 advance.
  ASSERT_EQ(posted("vente", "411", "debit"), 27000);

  const auto cash = pay(vente, 9000, "Espèces", {{"notes", "Reçu papier 12"}});
  ASSERT_EQ(cash.status, 201) << cash.raw;
  // After the first 9 000 the balance is 27 000 minus 9 000, and the sale keeps its "credit"
  // status until the balance reaches zero.
  EXPECT_EQ(cash.body["montant_restant"], 18000);
  EXPECT_EQ(cash.body["statut"], "credit");
  EXPECT_FALSE(cash.body.contains("message"));  // the screen shows its own text
  ASSERT_EQ(pay(vente, 9000, "Mobile Money").status, 201);
  const auto last = pay(vente, 9000, "Virement");
  ASSERT_EQ(last.status, 201) << last.raw;
  EXPECT_EQ(last.body["montant_restant"], 0);
  // The third 9 000 leaves 0, and only then does the status become "payee".
  EXPECT_EQ(last.body["statut"], "payee");

  EXPECT_EQ(number("SELECT montant_restant FROM ventes WHERE id = " + id), 0);
  // 411 is back to zero for this customer: 27 000 debited by the sale, 27 000 credited back.
  EXPECT_EQ(posted("paiement_credit", "411", "credit"), 27000);
  EXPECT_EQ(posted("paiement_credit", "411", "debit"), 0);
  // Each of the three installments debits a different account with its 9 000, while all three
  // credit 411.
  EXPECT_EQ(posted("paiement_credit", "571", "debit"), 9000);
  EXPECT_EQ(posted("paiement_credit", "552", "debit"), 9000);
  EXPECT_EQ(posted("paiement_credit", "521", "debit"), 9000);
  EXPECT_EQ(count_rows(service_, "ecritures", "source_type = 'paiement_credit'"), 3);
  // Only the cash one went through the till.
  EXPECT_EQ(count_rows(service_, "mouvements_caisse"), 1);
  EXPECT_EQ(number("SELECT montant FROM mouvements_caisse WHERE motif = 'versement' AND "
                   "moyen = 'especes' AND vente_id = " +
                   id),
            9000);

  const auto file = service_.get("/api/credits/statement/" + id, admin_);
  ASSERT_EQ(file.status, 200) << file.raw;
  // The statement's total is the whole sale, 30 000, with the advance shown apart and the
  // remaining balance now 0.
  EXPECT_EQ(file.body["montant_total"], 30000);
  EXPECT_EQ(file.body["montant_avance"], 3000);
  EXPECT_EQ(file.body["montant_restant"], 0);
  // Installments come back in the order they were posted, so index 0 is the cash one with its
  // notes and the name of the user who took it.
  ASSERT_EQ(file.body["paiements_credit"].size(), 3u);
  EXPECT_EQ(file.body["paiements_credit"][0]["mode_paiement"], "Espèces");
  EXPECT_EQ(file.body["paiements_credit"][0]["notes"], "Reçu papier 12");
  EXPECT_FALSE(file.body["paiements_credit"][0]["user"]["name"].get<std::string>().empty());
  EXPECT_EQ(file.body["detail_ventes"][0]["produit"]["nom"], "Riz");
  EXPECT_EQ(file.body["detail_ventes"][0]["montant_total"], 30000);
  EXPECT_EQ(file.body["client"]["nom"], "Awa");
  EXPECT_EQ(file.body["boutique"]["nom"], "Boutique Centre");

  const auto history = service_.get("/api/credits/statement/" + id + "/history", admin_);
  ASSERT_EQ(history.status, 200) << history.raw;
  // The history holds one entry, the sale of the 20 units; the installments are not part of it.
  ASSERT_EQ(history.body.size(), 1u);
  EXPECT_EQ(history.body[0]["type"], "vente");
  EXPECT_EQ(history.body[0]["quantite"], 20);

  const auto list = service_.get("/api/credits", admin_);
  ASSERT_EQ(list.status, 200) << list.raw;
  // A settled credit still appears in the list of credits, with 0 remaining.
  ASSERT_EQ(list.body.size(), 1u);
  EXPECT_EQ(list.body[0]["id"], vente);
  EXPECT_EQ(list.body[0]["client"]["telephone"], "70 00 00 01");
  EXPECT_EQ(list.body[0]["montant_restant"], 0);

  // Each installment is an event of the sale's tamper-evident journal.
  const auto detail = service_.get("/api/historique/" + id, admin_);
  ASSERT_EQ(detail.status, 200) << detail.raw;
  std::vector<std::string> events;
  // The journal starts with the sale, followed by one "versement" per installment in posting
  // order.
  for (const auto& row : detail.body[0]["journal"]) events.push_back(row["evenement"]);
  EXPECT_EQ(events, (std::vector<std::string>{"vente", "versement", "versement", "versement"}));
  EXPECT_EQ(detail.body[0]["journal"][1]["montant"], 9000);

  // Settled: a fourth installment has nothing left to pay.
  const auto more = pay(vente, 1);
  // With nothing left, even 1 F is refused as already settled, rather than as being above the
  // balance.
  EXPECT_EQ(more.status, 422);
  EXPECT_EQ(more.message(), "Ce crédit est déjà soldé.");
}

TEST_F(CreditTest, RefusedInstallmentsAreFrenchAndWriteNothing) {
  // 4 × 1 500 = 6 000 minus the 1 000 advance leaves 5 000 owed.
  const std::int64_t vente = credit_sale(4, 1000);  // 5 000 owed
  // A cash sale to pay on, made without the credit fields.
  const std::int64_t comptant = [&] {
    const auto done = service_.post(
        "/api/ventes", cash_sale(json::array({line(riz_, 1500, 1)}), 1500, day_from_today(0)),
        admin_);
    return done.body.value("venteID", std::int64_t{0});
  }();
  const std::int64_t annulee = credit_sale(2, 0);
  // The cancelled sale is marked by a direct SQL update, so only the installment check is being
  // tested here.
  service_.sql("UPDATE ventes SET statut = 'annulee' WHERE id = " + std::to_string(annulee));
  const std::int64_t autre_owner = service_.create_owner("autre@exemple.com", "motdepasse-2");
  (void)autre_owner;
  // The second owner's shop is the latest one created, so its id is the largest.
  const Caller autre{service_.login("autre@exemple.com", "motdepasse-2"),
                     service_.sql_number("SELECT MAX(id) FROM boutiques")};
  // The figure every refused call must leave as it is.
  const std::int64_t before = written();

  struct Case {
    std::string name;
    json vente;
    json montant;
    std::string mode;
    json extra;
    int status;
    std::string message;
  };
  // Each case changes one thing against a valid installment. 5 001 is one franc above the 5 000
  // balance, which the message prints with a narrow no-break space as the thousands separator.
  // 10.5 is refused as invalid data. The bad date is a day that does not exist in the calendar.
  const std::vector<Case> cases{
      {"au-dessus du solde", vente, 5001, "Espèces", json::object(), 422,
       "Le versement ne peut pas dépasser le solde restant (5\u202F000 F)"},
      {"zéro", vente, 0, "Espèces", json::object(), 422,
       "Veuillez saisir un montant supérieur à 0"},
      {"négatif", vente, -100, "Espèces", json::object(), 422,
       "Veuillez saisir un montant supérieur à 0"},
      {"fractionnaire", vente, 10.5, "Espèces", json::object(), 422, "Données invalides"},
      {"date future",
       vente,
       100,
       "Espèces",
       {{"date_paiement", day_from_today(2)}},
       422,
       "La date du versement ne peut pas être dans le futur."},
      {"date invalide",
       vente,
       100,
       "Espèces",
       {{"date_paiement", "2025-02-30"}},
       422,
       "La date du versement n'est pas valide."},
      {"vente annulée", annulee, 100, "Espèces", json::object(), 422,
       "Cette vente a été annulée : aucun versement n'est possible."},
      {"vente au comptant", comptant, 100, "Espèces", json::object(), 422,
       "Cette vente n'est pas une vente à crédit."},
      {"vente inconnue", 999999, 100, "Espèces", json::object(), 404, "Vente introuvable."},
      {"mode inconnu", vente, 100, "Carte", json::object(), 422, "Données invalides"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SCOPED_TRACE adds the case name to any failure; the figure is checked after every case, so
    // one refusal that wrote anything is caught by name.
    const auto answer = pay(c.vente, c.montant, c.mode, c.extra);
    EXPECT_EQ(answer.status, c.status) << answer.raw;
    EXPECT_EQ(answer.message(), c.message) << answer.raw;
    EXPECT_EQ(written(), before);
  }
  // The unknown mode is sent once more to read the error attached to the field itself, not only
  // the general message.
  const auto unknown_mode = pay(vente, 100, "Carte");
  EXPECT_EQ(unknown_mode.body["errors"]["mode_paiement"][0],
            "Le mode de paiement n'est pas valide.");

  // Another account's shop cannot pay on this shop's sale: it does not exist there.
  const auto foreign =
      service_.post("/api/credits/payments",
                    {{"vente_id", vente}, {"montant", 100}, {"mode_paiement", "Espèces"}}, autre);
  // A sale of another shop is answered 404 exactly like a sale that does not exist, both for
  // paying on it and for reading its statement.
  EXPECT_EQ(foreign.status, 404) << foreign.raw;
  EXPECT_EQ(foreign.message(), "Vente introuvable.");
  EXPECT_EQ(service_.get("/api/credits/statement/" + std::to_string(vente), autre).status, 404);
  EXPECT_EQ(written(), before);
}

TEST_F(CreditTest, ConcurrentInstallmentsNeverTakeTheBalanceBelowZero) {
  // 10 000 owed, sixteen tills paying 1 000 at once: exactly ten are accepted.
  const std::int64_t vente = credit_sale(8, 2000);
  constexpr int kTills = 16;
  std::vector<int> statuses(kTills);
  // Every thread builds its client and body first and then waits here, so the sixteen requests
  // leave together and race on the same balance.
  std::barrier start(kTills);
  const auto till = [&](int index) {
    HttpClient client(service_.port());
    const HeaderList headers{{"Authorization", "Bearer " + admin_.token},
                             {"X-Boutique-Id", std::to_string(owner_.boutique_id)},
                             {"Content-Type", "application/json"}};
    const json body{{"vente_id", vente},
                    {"montant", 1000},
                    {"mode_paiement", "Espèces"},
                    {"idempotency_key", "till-" + std::to_string(index)}};
    start.arrive_and_wait();
    // Each thread writes only its own slot, and all threads are joined before the slots are read.
    statuses[index] = client.request("POST", "/api/credits/payments", headers, body.dump()).status;
  };
  std::vector<std::thread> tills;
  for (int i = 0; i < kTills; ++i) tills.emplace_back(till, i);
  for (auto& t : tills) t.join();

  int accepted = 0;
  for (const int status : statuses) {
    // A request that loses the race must get the ordinary 422 refusal, not a server error or a
    // conflict status.
    EXPECT_TRUE(status == 201 || status == 422) << status;
    if (status == 201) ++accepted;
  }
  EXPECT_EQ(accepted, 10);
  const std::string id = std::to_string(vente);
  EXPECT_EQ(number("SELECT montant_restant FROM ventes WHERE id = " + id), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM ventes WHERE statut = 'payee' AND id = " + id), 1);
  EXPECT_EQ(count_rows(service_, "paiements_credit"), 10);
  EXPECT_EQ(posted("paiement_credit", "411", "credit"), 10000);
  // The till rows sum to the ten accepted installments only, 10 000; the 2 000 advance adds no row
  // there.
  EXPECT_EQ(number("SELECT SUM(montant) FROM mouvements_caisse"), 10000);
}

TEST_F(CreditTest, ARetriedInstallmentIsRecordedOnce) {
  // 4 × 1 500 with no advance leaves 6 000 owed.
  const std::int64_t vente = credit_sale(4, 0);  // 6 000 owed
  const json key{{"idempotency_key", "versement-abc"}};
  const auto first = pay(vente, 2000, "Espèces", key);
  ASSERT_EQ(first.status, 201) << first.raw;
  const auto again = pay(vente, 2000, "Espèces", key);
  // The repeat is answered 200, not 201, marked as a duplicate and pointing to the first payment.
  EXPECT_EQ(again.status, 200) << again.raw;
  EXPECT_EQ(again.body["duplicate"], true);
  EXPECT_EQ(again.body["paiement"]["id"], first.body["paiement"]["id"]);
  // The balance is 4 000 after the single 2 000, not 2 000, since the repeat was not applied
  // again.
  EXPECT_EQ(again.body["montant_restant"], 4000);
  EXPECT_EQ(count_rows(service_, "paiements_credit"), 1);
  EXPECT_EQ(count_rows(service_, "mouvements_caisse"), 1);
  // The same key in the header, as a till that sets it there.
  HttpClient client(service_.port());
  // The key can also come in an Idempotency-Key header; with the same value as the earlier body
  // key it is recognised as the same installment.
  const auto header = client.request(
      "POST", "/api/credits/payments",
      {{"Authorization", "Bearer " + admin_.token},
       {"X-Boutique-Id", std::to_string(owner_.boutique_id)},
       {"Content-Type", "application/json"},
       {"Idempotency-Key", "versement-abc"}},
      json{{"vente_id", vente}, {"montant", 2000}, {"mode_paiement", "Espèces"}}.dump());
  EXPECT_EQ(header.status, 200) << header.body;
  EXPECT_EQ(count_rows(service_, "paiements_credit"), 1);
}

TEST_F(CreditTest, AgedBalanceBucketsOnTheirBoundaries) {
  // Early in the year the oldest debts fall in the previous one, which must be open.
  if (day_from_today(-61).substr(0, 4) != day_from_today(0).substr(0, 4)) {
    const int previous = std::stoi(day_from_today(-61).substr(0, 4));
    ASSERT_EQ(
        service_.post("/api/anneeVente", {{"annee", previous}, {"is_active", true}}, admin_).status,
        201);
  }
  // One customer with four debts, 29, 30, 60 and 61 days old; another, recent, without phone.
  const std::int64_t d29 = credit_sale(1, 0, "Awa", "70 00 00 01", day_from_today(-29));
  credit_sale(2, 0, "Awa", "70 00 00 01", day_from_today(-30));
  credit_sale(3, 0, "Awa", "70 00 00 01", day_from_today(-60));
  credit_sale(4, 0, "Awa", "70 00 00 01", day_from_today(-61));
  credit_sale(6, 0, "Karim", "", day_from_today(0));
  // Settled and cash sales are not debts.
  const std::int64_t settled = credit_sale(1, 0, "Awa", "70 00 00 01");
  // Paying its full 1 500 removes this sale from every total below.
  ASSERT_EQ(pay(settled, 1500).status, 201);

  const auto aging = service_.get("/api/clients/aging-balance", admin_);
  ASSERT_EQ(aging.status, 200) << aging.raw;
  const json& a = aging.body;
  // All unpaid sales: 1 500 × (1 + 2 + 3 + 4 + 6) = 24 000; the settled sale is left out.
  EXPECT_EQ(a["total_receivables"], 1500 * (1 + 2 + 3 + 4 + 6));
  // Current holds the 29-day debt and Karim's debt from today: 1 500 × 7 = 10 500.
  EXPECT_EQ(a["total_current"], 1500 * (1 + 6));
  EXPECT_EQ(a["total_30_60"], 1500 * (2 + 3));
  EXPECT_EQ(a["total_over_60"], 1500 * 4);
  ASSERT_EQ(a["debtors_count"], 2);
  // Awa owes 15 000 against Karim's 9 000, so she is listed first.
  const json& awa = a["debtors"][0];  // the larger debt first
  EXPECT_EQ(awa["nom"], "Awa");
  EXPECT_EQ(awa["total_dette"], 1500 * 10);
  EXPECT_EQ(awa["current"], 1500);
  EXPECT_EQ(awa["days30_60"], 1500 * 5);
  EXPECT_EQ(awa["over60"], 1500 * 4);
  EXPECT_EQ(awa["max_days"], 61);
  // Four debts counted; her settled sale is not one of them.
  EXPECT_EQ(awa["ventes_count"], 4);
  // The expected cleaned phone is the digits of "70 00 00 01" with 223 in front.
  EXPECT_EQ(awa["clean_tel"], "22370000001");
  // Due thirty days after the sale: the 61-day debt is 31 days late.
  EXPECT_EQ(awa["has_overdue"], true);
  // 61 days since the sale minus the 30 days allowed gives 31 days late.
  EXPECT_EQ(awa["max_days_overdue"], 31);
  std::vector<std::int64_t> days;
  for (const json& f : awa["factures"]) days.push_back(f["days"]);
  // The invoices are listed oldest first, so the 29-day sale comes last at index 3.
  EXPECT_EQ(days, (std::vector<std::int64_t>{61, 60, 30, 29}));
  EXPECT_EQ(awa["factures"][3]["id"], d29);
  EXPECT_EQ(awa["factures"][3]["montant_formate"], "1\u202F500 FCFA");
  const std::string message = awa["whatsapp_message"];
  // rfind with position 0 only matches at the start, so this checks that the message begins with
  // this greeting.
  EXPECT_EQ(message.rfind("Bonjour M/Mme Awa,\n\nSauf erreur de notre part", 0), 0u) << message;
  // The reminder states the whole debt, 15 000, with a narrow no-break space and in bold, along
  // with the shop's name.
  EXPECT_NE(message.find("*15\u202F000 FCFA* auprès de *Boutique Centre*"), std::string::npos);
  EXPECT_NE(message.find("📋 Facture #FAC-" + std::to_string(d29) + " du "), std::string::npos);
  // The screen builds the click-to-chat address from the phone and the message: the list does
  // not carry a second, encoded copy of every reminder.
  EXPECT_FALSE(awa.contains("whatsapp_link"));

  const json& karim = a["debtors"][1];
  EXPECT_EQ(karim["nom"], "Karim");
  // With an empty phone the cleaned number is null and no reminder text is produced.
  EXPECT_TRUE(karim["clean_tel"].is_null());
  EXPECT_FALSE(karim.contains("whatsapp_message"));
  EXPECT_EQ(karim["max_days"], 0);
}

TEST_F(CreditTest, AProformaConvertsOnceIntoASaleUnderItsOwnId) {
  // 4 × 1 500 = 6 000; a quote does not take stock, so rice stays at 100.
  const std::int64_t devis = proforma(4);  // 6 000
  ASSERT_EQ(stock_of(riz_), 100);
  const auto listed = service_.get("/api/proformas", admin_);
  ASSERT_EQ(listed.status, 200) << listed.raw;
  ASSERT_EQ(listed.body.size(), 1u);
  EXPECT_EQ(listed.body[0]["detail_ventes"].size(), 1u);
  EXPECT_EQ(listed.body[0]["montant_total"], 6000);

  const std::string target = "/api/proformas/" + std::to_string(devis) + "/convert";
  const auto short_paid = service_.post(
      target, {{"type_paiement", "contant"}, {"moyen_paiement", "om"}, {"montant_recu", 5000}},
      admin_);
  // 5 000 received against 6 000 is refused before anything is written.
  EXPECT_EQ(short_paid.status, 422);
  EXPECT_EQ(short_paid.message(), "Le montant reçu est inférieur au montant total de la vente");

  const auto done = service_.post(
      target, {{"type_paiement", "contant"}, {"moyen_paiement", "om"}, {"montant_recu", 10000}},
      admin_);
  ASSERT_EQ(done.status, 200) << done.raw;
  // The converted sale and its invoice both keep the quote's own id.
  EXPECT_EQ(done.body["venteID"], devis);
  EXPECT_EQ(done.body["factID"], devis);
  EXPECT_FALSE(done.body.contains("message"));
  // The conversion takes the 4 units from the stock: 100 − 4 = 96.
  EXPECT_EQ(stock_of(riz_), 96);
  const std::string id = std::to_string(devis);
  EXPECT_EQ(count_rows(service_, "factures", "id = " + id), 1);
  EXPECT_EQ(count_rows(service_, "ecritures", "source_type = 'vente' AND source_id = " + id), 1);
  // The account debited receives only the 6 000 sale total, not the 10 000 received; the 4 000
  // difference is stored as change.
  EXPECT_EQ(posted("vente", "5522", "debit"), 6000);
  EXPECT_EQ(number("SELECT monnaie_rendue FROM ventes WHERE id = " + id), 4000);
  // The sale is paid, yet it keeps its quote date.
  EXPECT_EQ(number("SELECT COUNT(*) FROM ventes WHERE statut = 'payee' AND date_proforma IS NOT "
                   "NULL AND id = " +
                   id),
            1);
  EXPECT_EQ(service_.get("/api/facture/" + id, admin_).status, 200);
  // The quote changed no money; the conversion is the sale's first journal event.
  const auto journal = service_.get("/api/historique/" + id, admin_).body[0]["journal"];
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0]["evenement"], "conversion");
  EXPECT_EQ(journal[0]["montant"], 6000);

  // A second conversion is refused with 409 even with an almost empty body, and changes neither
  // stock nor ledger.
  const auto twice = service_.post(target, {{"type_paiement", "contant"}}, admin_);
  EXPECT_EQ(twice.status, 409) << twice.raw;
  EXPECT_EQ(twice.message(), "Ce pro-forma a déjà été converti.");
  EXPECT_EQ(stock_of(riz_), 96);
  EXPECT_EQ(count_rows(service_, "ecritures", "source_type = 'vente' AND source_id = " + id), 1);
  // After conversion the quote is no longer in the list of proformas.
  EXPECT_EQ(service_.get("/api/proformas", admin_).body.size(), 0u);
  // A firm sale that never was a proforma is not one now either.
  EXPECT_EQ(service_.post("/api/proformas/999999/convert", json::object(), admin_).status, 404);
}

TEST_F(CreditTest, AProformaOnCreditOpensACreditFile) {
  // 10 × 1 500 = 15 000.
  const std::int64_t devis = proforma(10, "Ibrahim");  // 15 000
  const std::string target = "/api/proformas/" + std::to_string(devis) + "/convert";
  const auto above = service_.post(
      target,
      {{"type_paiement", "credit"}, {"moyen_paiement", "credit"}, {"montant_avance", 15001}},
      admin_);
  // An advance one franc above the 15 000 total is refused.
  EXPECT_EQ(above.status, 422);
  EXPECT_EQ(above.message(), "L'avance ne peut pas dépasser le montant total");
  const auto done = service_.post(target,
                                  {{"type_paiement", "credit"},
                                   {"moyen_paiement", "credit"},
                                   {"montant_avance", 5000},
                                   {"montant_recu", 5000},
                                   {"monnaie_rendue", 0}},
                                  admin_);
  ASSERT_EQ(done.status, 200) << done.raw;
  const auto list = service_.get("/api/credits", admin_);
  ASSERT_EQ(list.body.size(), 1u) << list.raw;
  // The credit opened is 15 000 minus the 5 000 advance.
  EXPECT_EQ(list.body[0]["montant_restant"], 10000);
  EXPECT_EQ(list.body[0]["montant_avance"], 5000);
  EXPECT_EQ(list.body[0]["client"]["nom"], "Ibrahim");
  EXPECT_EQ(posted("vente", "411", "debit"), 10000);
  // The ledger splits the same way: 10 000 on 411 and the 5 000 advance on 571.
  EXPECT_EQ(posted("vente", "571", "debit"), 5000);
  // The customer now exists, linked by phone, and owes the rest.
  EXPECT_EQ(number("SELECT COUNT(*) FROM ventes v JOIN clients c ON c.id = v.client_id WHERE "
                   "c.telephone_cle = '22366112233' AND v.id = " +
                   std::to_string(devis)),
            1);
  // The 10 000 left can be paid by cheque on the converted sale.
  ASSERT_EQ(pay(devis, 10000, "Chèque").status, 201);
}

TEST_F(CreditTest, AProformaShortOfStockOrWithAProductGoneIsRefusedByName) {
  // Sugar has only 2 in stock, and the quote below asks for 3.
  const std::int64_t sucre = create_product(service_, admin_, "Sucre", "2", "500", "400");
  json body = cash_sale(json::array({line(sucre, 500, 3)}), 1500, day_from_today(0));
  // Unlike the proforma helper, this quote keeps the cash-sale payment fields.
  body.update({{"is_proforma", true}});
  const std::int64_t devis = service_.post("/api/ventes", body, admin_).body["venteID"];
  const std::string target = "/api/proformas/" + std::to_string(devis) + "/convert";
  // The figure that both refusals below must leave unchanged.
  const std::int64_t before = count_rows(service_, "mouvements_stock") +
                              count_rows(service_, "factures") + count_rows(service_, "ecritures");

  const auto short_stock = service_.post(target, json::object(), admin_);
  EXPECT_EQ(short_stock.status, 422) << short_stock.raw;
  // The refusal names the product and the quantity left.
  EXPECT_EQ(short_stock.message(), "Stock insuffisant pour « Sucre » (disponible : 2).");

  // Once the product is deleted, the same conversion fails for another reason, which also names
  // the product.
  ASSERT_EQ(service_.request("DELETE", "/api/produits/" + std::to_string(sucre), admin_).status,
            200);
  const auto gone = service_.post(target, json::object(), admin_);
  EXPECT_EQ(gone.status, 422) << gone.raw;
  EXPECT_EQ(gone.message(), "Le produit « Sucre » n'est plus disponible.");
  EXPECT_EQ(count_rows(service_, "mouvements_stock") + count_rows(service_, "factures") +
                count_rows(service_, "ecritures"),
            before);
  // Both refusals leave the quote as a proforma, still open to conversion.
  EXPECT_EQ(number("SELECT COUNT(*) FROM ventes WHERE statut = 'proforma' AND id = " +
                   std::to_string(devis)),
            1);
}

TEST_F(CreditTest, TheThreeDocumentsCarryNumberCustomerAndAmounts) {
  // 10 × 1 500 = 15 000 with 3 000 down; the 4 500 installment leaves 7 500 owed.
  const std::int64_t credit = credit_sale(10, 3000, "Fatou Ndiaye", "77 123 45 67");
  ASSERT_EQ(pay(credit, 4500, "Mobile Money", {{"notes", "Wave 88812"}}).status, 201);
  const std::int64_t devis = proforma(3, "Moussa Keita");
  const std::string year = day_from_today(0).substr(0, 4);
  // Pads the id with leading zeros to five digits, for example 42 becomes "00042"; ids of five
  // digits or more are left as they are.
  const auto five = [](std::int64_t id) {
    std::string text = std::to_string(id);
    return std::string(text.size() < 5 ? 5 - text.size() : 0, '0') + text;
  };

  struct Case {
    std::string type;
    std::int64_t id;
    std::vector<std::string> expected;
  };
  // Each document is checked for its title, its number made from the id and the current year, the
  // customer, the total and its own lines. The receipt shows the advance, the installment with its
  // notes and the 7 500 still owed.
  const std::vector<Case> cases{
      {"recu_credit",
       credit,
       {"REÇU & ÉTAT DE CRÉDIT", "CRD-" + std::to_string(credit) + "/" + year, "Fatou Ndiaye",
        "15 000", "AVANCE INITIALE (À LA VENTE)", "+ 3 000 FCFA", "Wave 88812", "+ 4 500 FCFA",
        "RESTE À PAYER (SOLDE DÛ)", "7 500 FCFA", "Riz"}},
      {"proforma",
       devis,
       {"BORDEREAU PRO-FORMA", "PRO-" + year + "-" + five(devis), "Moussa Keita", "4 500",
        "NET À PAYER"}},
      {"bordereau",
       credit,
       {"BORDEREAU DE LIVRAISON", "BL-" + year + "-" + five(credit), "Fatou Ndiaye", "15 000",
        "Reçu par le Client"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const auto answer = pdf({{"type", c.type}, {"id", c.id}}, admin_);
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.header("Content-Type"), "application/pdf");
    // The PDF's text is extracted and each expected piece is searched for in it; a missing piece
    // prints the whole text.
    const std::string text = pdf_text(answer.body);
    for (const std::string& piece : c.expected) {
      EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
    }
  }
  // A proforma has no delivery note nor credit receipt, a firm sale no proforma, and another
  // shop's sale none at all.
  EXPECT_EQ(pdf({{"type", "bordereau"}, {"id", devis}}, admin_).status, 404);
  EXPECT_EQ(pdf({{"type", "proforma"}, {"id", credit}}, admin_).status, 404);
  EXPECT_EQ(pdf({{"type", "recu_credit"}, {"id", 999999}}, admin_).status, 404);
  service_.create_owner("autre@exemple.com", "motdepasse-2");
  const Caller autre{service_.login("autre@exemple.com", "motdepasse-2"),
                     service_.sql_number("SELECT MAX(id) FROM boutiques")};
  EXPECT_EQ(pdf({{"type", "recu_credit"}, {"id", credit}}, autre).status, 404);
}

}  // namespace
}  // namespace tobaro::testing
