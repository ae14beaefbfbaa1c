// The books against the real service: a scripted stretch of a shop's life gives statements
// equal, line by line, to figures worked out by hand; manual entries and sub-accounts refused
// cleanly; a closed year carried forward without its own statements moving; the export for
// the accountant.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>

#include "support/catalogue_calls.hpp"
#include "support/pdf_text.hpp"
#include "support/sale_records.hpp"

namespace tobaro::testing {
namespace {

// Takes the calendar year in UTC, as utc_now does, so year − 1 is always the year before the dates
// the tests post.
int this_year() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  return tm.tm_year + 1900;
}

class AccountingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = service_.create_first_owner();
    // Every call as admin_ names the owner's first shop.
    admin_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
  }

  std::int64_t account(const std::string& numero) {
    // Reference-chart accounts are the rows with no shop; a shop's own sub-accounts, which may
    // share a prefix, are skipped by the NULL test.
    return service_.sql_number("SELECT id FROM comptes WHERE boutique_id IS NULL AND numero = '" +
                               numero + "'");
  }

  json get_ok(const std::string& target, const Caller& caller) {
    // A wrong status is reported without stopping the test, and the body is returned either way.
    const auto answer = service_.get(target, caller);
    EXPECT_EQ(answer.status, 200) << target << ": " << answer.raw;
    return answer.body;
  }
  json get_ok(const std::string& target) { return get_ok(target, admin_); }

  // Posts a manual entry as admin_. The extra object is merged last, so it can add keys such as
  // idempotency_key or replace any default.
  ApiResponse entry(const std::string& day, const std::vector<json>& lignes,
                    const std::string& journal = "OD", const json& extra = json::object()) {
    json body{{"journal_code", journal},
              {"date_ecriture", day},
              {"libelle", "Opération diverse"},
              {"lignes", lignes}};
    body.update(extra);
    return service_.post("/api/comptabilite/ecritures", body, admin_);
  }

  // Each helper fills exactly one side of the line; a line with both sides or neither is refused
  // by the service (see RefusedManualEntriesWriteNothing).
  static json debit(std::int64_t compte, const json& amount) {
    return {{"compte_id", compte}, {"debit", amount}, {"credit", 0}};
  }
  static json credit(std::int64_t compte, const json& amount) {
    return {{"compte_id", compte}, {"debit", 0}, {"credit", amount}};
  }

  // numero → amount of a statement's list (`field` "montant" or "net").
  static std::map<std::string, std::int64_t> by_numero(const json& list,
                                                       const char* field = "net") {
    std::map<std::string, std::int64_t> out;
    for (const json& line : list) out[line["numero"]] = line[field].get<std::int64_t>();
    return out;
  }

  TestService service_;
  Owner owner_;
  Caller admin_;
};

using Amounts = std::map<std::string, std::int64_t>;

// What the scripted stretch below must give, worked out by hand from the postings:
//   sales: 2 Riz cash 3 000 (571); 1 Huile Wave 2 000 (5521); 1 Riz Orange Money 1 500 (5522);
//          1 Riz Moov Money 1 500 (5523); 2 Huile card 4 000 (521); 4 Riz on credit 6 000 with
//          1 000 paid at the till (411 5 000, 571 1 000); 3 Riz cash 4 500 of which one is
//          brought back (701 / 571 1 500); 1 Huile cash 2 000, cancelled (701 / 571 2 000);
//   installments 2 000 cash and 1 500 mobile money (411 → 571, and 552: the installment
//   form does not say which operator, so the money waits on the electronic-money account);
//   replenishment 10 Riz at 1 000 (601 / 401 10 000); one Huile lost at 1 500 (6031 / 311);
//   the owner's contribution 50 000 in cash (571 / 104).
// 701 = 24 500 − 3 500 = 21 000; 571 = 3 000 + 1 000 + 2 000 + 4 500 + 2 000 + 50 000 − 1 500
// − 2 000 = 59 000; 411 = 5 000 − 3 500 = 1 500; result = 21 000 − 10 000 − 1 500 = 9 500.
struct MonthFixture {
  // Per-account totals of the trial balance. For 571: 3 000 + 1 000 + 2 000 + 4 500 + 2 000 + 50
  // 000 = 62 500 in, and 1 500 + 2 000 = 3 500 out. For 701, the 3 500 debit is the return plus
  // the cancellation.
  Amounts debits{{"104", 0},     {"311", 0},     {"401", 0},     {"411", 5000},  {"521", 4000},
                 {"552", 1500},  {"5521", 2000}, {"5522", 1500}, {"5523", 1500}, {"571", 62500},
                 {"601", 10000}, {"6031", 1500}, {"701", 3500}};
  Amounts credits{{"104", 50000}, {"311", 1500}, {"401", 10000}, {"411", 3500}, {"521", 0},
                  {"552", 0},     {"5521", 0},   {"5522", 0},    {"5523", 0},   {"571", 3500},
                  {"601", 0},     {"6031", 0},   {"701", 24500}};
  // Both columns sum to it. Credits: 50 000 + 1 500 + 10 000 + 3 500 + 3 500 + 24 500 = 93 000.
  std::int64_t total = 93000;
  Amounts produits{{"701", 21000}};
  Amounts charges{{"601", 10000}, {"6031", 1500}};
  std::int64_t resultat = 9500;
  // The stock account 311 only carries the loss credited out, so its net is −1 500.
  Amounts actif_circulant{{"311", -1500}, {"411", 1500}};
  Amounts actif_tresorerie{{"521", 4000},  {"552", 1500},  {"5521", 2000},
                           {"5522", 1500}, {"5523", 1500}, {"571", 59000}};
  Amounts capitaux{{"104", 50000}, {"13", 9500}};
  Amounts passif_circulant{{"401", 10000}};
  // Assets: −1 500 + 1 500 + 4 000 + 1 500 + 2 000 + 1 500 + 1 500 + 59 000 = 69 500. Liabilities:
  // 50 000 + 9 500 + 10 000 = 69 500.
  std::int64_t total_bilan = 69500;
};

TEST_F(AccountingTest, ScriptedStretchGivesTheHandComputedStatements) {
  const std::string today = utc_now("%Y-%m-%d");
  const std::int64_t riz = create_product(service_, admin_, "Riz", "100", "1500", "1000");
  const std::int64_t huile = create_product(service_, admin_, "Huile", "50", "2000", "1500");
  // A cart line built from a copy of the product that claims 999 in stock; only the id, price and
  // quantity matter to what is posted.
  const auto line = [](std::int64_t id, std::int64_t prix, int quantite) {
    return cart_line({{"id", id}, {"nom", "copie"}, {"stock", {{"quantite", 999}}}}, prix,
                     quantite);
  };
  // Returns the created sale's id, or 0 when the answer has none.
  const auto sell = [&](std::int64_t id, std::int64_t prix, int quantite, const std::string& moyen,
                        const json& extra = json::object()) {
    json body = cash_sale(json::array({line(id, prix, quantite)}), prix * quantite, today);
    body["moyen_paiement"] = moyen;
    body.update(extra);
    const auto done = service_.post("/api/ventes", body, admin_);
    EXPECT_EQ(done.status, 201) << moyen << ": " << done.raw;
    return done.body.value("venteID", std::int64_t{0});
  };
  sell(riz, 1500, 2, "especes");
  sell(huile, 2000, 1, "wave");
  sell(riz, 1500, 1, "orange_money");
  sell(riz, 1500, 1, "moov_money");
  sell(huile, 2000, 2, "carte");
  // 4 Riz = 6 000 on credit with 1 000 handed over at the till, which splits into 5 000 on 411 and
  // 1 000 on 571.
  const std::int64_t on_credit = sell(riz, 1500, 4, "credit",
                                      {{"client_nom", "Awa"},
                                       {"client_numero", "70 00 00 01"},
                                       {"type_paiement", "credit"},
                                       {"montant_recu", 1000},
                                       {"montant_avance", 1000},
                                       {"monnaie_rendue", 0}});
  // The two installments total 3 500, which the stock journal below reports as recettesCredit.
  for (const auto& [montant, mode] :
       std::vector<std::pair<int, std::string>>{{2000, "Espèces"}, {1500, "Mobile Money"}}) {
    const auto paid = service_.post("/api/credits/payments",
                                    {{"vente_id", on_credit},
                                     {"montant", montant},
                                     {"date_paiement", today},
                                     {"mode_paiement", mode},
                                     {"notes", ""}},
                                    admin_);
    ASSERT_EQ(paid.status, 201) << paid.raw;
  }
  // Three Riz sold for 4 500. The correction restates the sale as two units for 3 000, so one unit
  // (1 500) comes back.
  const std::int64_t returned = sell(riz, 1500, 3, "especes");
  const auto correction = service_.post(
      "/api/retourvente",
      {{"vente_id", returned},
       {"produits",
        {{{"produit", {{"id", riz}}}, {"quantite", 2}, {"prix_unitaire", 1500}, {"remise", 0}}}},
       {"montant_total", 3000},
       {"remise", 0}},
      admin_);
  ASSERT_EQ(correction.status, 200) << correction.raw;
  const std::int64_t cancelled = sell(huile, 2000, 1, "especes");
  ASSERT_EQ(
      service_.post("/api/annulevente/" + std::to_string(cancelled), json::object(), admin_).status,
      200);
  // The books expect 10 000 on 601 for these ten units, that is 1 000 each, whatever prix_achat
  // says here.
  const auto bought = service_.post("/api/reappro",
                                    {{"produits",
                                      {{{"produit_id", riz},
                                        {"produit", "x"},
                                        {"quantite", 10},
                                        {"prix_achat", 1},
                                        {"prix_vente", 1}}}}},
                                    admin_);
  ASSERT_EQ(bought.status, 201) << bought.raw;
  // With the cancelled unit back on the shelf, Huile's book stock is 50 − 1 − 2 = 47. A count of
  // 46 therefore records the one unit lost at 1 500.
  const auto counted = service_.post("/api/stocks/adjustment",
                                     {{"produit_id", huile},
                                      {"quantite_physique", 46},
                                      {"motif", "Vol / Perte non expliquée"},
                                      {"note", nullptr}},
                                     admin_);
  ASSERT_EQ(counted.status, 200) << counted.raw;
  // The owner's contribution: cash in, capital credited.
  ASSERT_EQ(entry(today, {debit(account("571"), 50000), credit(account("104"), 50000)}).status,
            201);

  const MonthFixture expected;
  const json balance = get_ok("/api/comptabilite/balance");
  Amounts debits, credits;
  // Each row's net appears on exactly one side: solde_debiteur when debits exceed credits,
  // solde_crediteur otherwise, the other side being 0.
  for (const json& row : balance["comptes"]) {
    debits[row["numero"]] = row["total_debit"];
    credits[row["numero"]] = row["total_credit"];
    const std::int64_t net =
        row["total_debit"].get<std::int64_t>() - row["total_credit"].get<std::int64_t>();
    EXPECT_EQ(row["solde_debiteur"], net > 0 ? net : 0) << row;
    EXPECT_EQ(row["solde_crediteur"], net < 0 ? -net : 0) << row;
  }
  EXPECT_EQ(debits, expected.debits);
  EXPECT_EQ(credits, expected.credits);
  EXPECT_EQ(balance["totaux"]["total_debit"], expected.total);
  EXPECT_EQ(balance["totaux"]["total_credit"], expected.total);
  EXPECT_EQ(balance["totaux"]["total_solde_debiteur"], balance["totaux"]["total_solde_crediteur"]);
  EXPECT_TRUE(balance["totaux"]["is_equilibree"]);

  // Income statement: products 21 000 against charges 10 000 + 1 500 = 11 500, for a profit of 9
  // 500.
  const json income = get_ok("/api/comptabilite/compte-resultat");
  EXPECT_EQ(by_numero(income["produits"], "montant"), expected.produits);
  EXPECT_EQ(by_numero(income["charges"], "montant"), expected.charges);
  EXPECT_EQ(income["total_produits"], 21000);
  EXPECT_EQ(income["total_charges"], 11500);
  EXPECT_EQ(income["resultat_net"], expected.resultat);
  EXPECT_EQ(income["statut_resultat"], "Bénéfice");
  std::map<std::string, std::int64_t> soldes;
  for (const json& s : income["soldes"]) soldes[s["code"]] = s["montant"];
  EXPECT_EQ(soldes["XA"], 9500);  // 21 000 of goods sold − 10 000 bought − 1 500 lost
  EXPECT_EQ(soldes["XB"], 21000);
  EXPECT_EQ(soldes["XI"], expected.resultat);

  const json sheet = get_ok("/api/comptabilite/bilan");
  EXPECT_TRUE(sheet["actif"]["immobilise"].empty());
  EXPECT_EQ(by_numero(sheet["actif"]["circulant"]), expected.actif_circulant);
  EXPECT_EQ(by_numero(sheet["actif"]["tresorerie"]), expected.actif_tresorerie);
  EXPECT_EQ(by_numero(sheet["passif"]["capitaux"]), expected.capitaux);
  EXPECT_EQ(by_numero(sheet["passif"]["circulant"]), expected.passif_circulant);
  EXPECT_TRUE(sheet["passif"]["tresorerie"].empty());
  EXPECT_EQ(sheet["actif"]["total"], expected.total_bilan);
  EXPECT_EQ(sheet["passif"]["total"], expected.total_bilan);
  EXPECT_TRUE(sheet["equilibre"]);
  // The result line of the balance sheet is the income statement's result.
  EXPECT_EQ(by_numero(sheet["passif"]["capitaux"])["13"], income["resultat_net"]);

  // The till's account in the general ledger: its running balance ends on the closing one,
  // and a page of it starts where the page before ended.
  const std::string caisse = std::to_string(account("571"));
  // Restricted to the till account: one account block whose totals match the trial balance row for
  // 571.
  const json ledger = get_ok("/api/comptabilite/grand-livre?compte_id=" + caisse);
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0]["compte"]["numero"], "571");
  EXPECT_EQ(ledger[0]["total_debit"], 62500);
  EXPECT_EQ(ledger[0]["total_credit"], 3500);
  EXPECT_EQ(ledger[0]["solde_final"], 59000);
  const json& moves = ledger[0]["mouvements"];
  // Eight cash moves: the cash sale, the credit sale's advance, the cash installment, the returned
  // sale, its return, the sale later cancelled, its cancellation, and the contribution.
  ASSERT_EQ(moves.size(), 8u);
  std::int64_t running = 0;
  // Rebuilds the running balance from zero to check that each move's solde_progressif adds its own
  // debit minus credit.
  for (const json& m : moves) {
    running += m["debit"].get<std::int64_t>() - m["credit"].get<std::int64_t>();
    EXPECT_EQ(m["solde_progressif"], running) << m;
  }
  EXPECT_EQ(moves.back()["solde_progressif"], 59000);
  // With per_page 3, the 8 moves make ceil(8/3) = 3 pages. Page 2 starts at the fourth move, and
  // its running balance carries on from the moves before it rather than restarting at zero.
  const json page =
      get_ok("/api/comptabilite/grand-livre?compte_id=" + caisse + "&page=2&per_page=3");
  EXPECT_EQ(page["total"], 8);
  EXPECT_EQ(page["last_page"], 3);
  ASSERT_EQ(page["data"][0]["mouvements"].size(), 3u);
  EXPECT_EQ(page["data"][0]["mouvements"][0]["solde_progressif"], moves[3]["solde_progressif"]);
  // The whole ledger balances too.
  std::int64_t debit_sum = 0, credit_sum = 0;
  // Without compte_id the ledger is a plain array of account blocks rather than a page object.
  for (const json& a : get_ok("/api/comptabilite/grand-livre")) {
    debit_sum += a["total_debit"].get<std::int64_t>();
    credit_sum += a["total_credit"].get<std::int64_t>();
  }
  EXPECT_EQ(debit_sum, expected.total);
  EXPECT_EQ(credit_sum, expected.total);

  // The printed statements carry the same totals.
  struct Printed {
    std::string type;
    std::vector<std::string> texts;
  };
  // Amounts appear in the PDF text with a space between thousands, as "93 000".
  const std::vector<Printed> printed{
      {"balance", {"Balance Générale des Comptes", "TOTAUX", "93 000", "Balance équilibrée"}},
      {"compte_resultat",
       {"Compte de Résultat", "Total Produits", "21 000", "Total Charges", "11 500",
        "Résultat Net (Bénéfice)", "9 500", "Marge commerciale"}},
      {"bilan", {"Bilan", "TOTAL ACTIF", "TOTAL PASSIF", "69 500", "Bilan équilibré"}},
      {"grand_livre", {"Grand Livre des Comptes", "Total compte 571", "59 000", "Total général"}},
      {"journal", {"Journal Général des Écritures Comptables", "Total du journal", "93 000"}},
      {"inventaire", {"Journal d'Inventaire", "TRANS-", "RET-", "PAY-", "MOV-", "Variation Nette"}},
  };
  for (const Printed& p : printed) {
    // id 0 with only a start date; each statement is printed from today's postings.
    const auto pdf = service_.post("/api/pdf/generate",
                                   {{"type", p.type}, {"id", 0}, {"start_date", today}}, admin_);
    ASSERT_EQ(pdf.status, 200) << p.type << ": " << pdf.raw.substr(0, 200);
    const std::string text = pdf_text(pdf.raw);
    for (const std::string& expected_text : p.texts) {
      EXPECT_NE(text.find(expected_text), std::string::npos)
          << p.type << " lacks « " << expected_text << " »:\n"
          << text;
    }
    EXPECT_NE(text.find("Boutique Centre"), std::string::npos) << p.type;
  }
  // The trade views over the same sales: the cancelled one left out, the return deducted,
  // so that the turnover is the sales account's balance.
  const int month = std::stoi(today.substr(5, 2));
  const json turnover = get_ok("/api/chiffre?annee=" + today.substr(0, 4));
  ASSERT_EQ(turnover["par_mois"].size(), 1u) << turnover;
  const json& row = turnover["par_mois"][0];
  EXPECT_EQ(row["mois_num"], month);
  EXPECT_EQ(row["ca"], 21000);
  // 2 + 1 + 1 + 1 + 2 + 4 + 2 = 13 units: the returned sale counts its two kept units, and the
  // cancelled one counts nothing.
  EXPECT_EQ(row["qtv"], 13);
  EXPECT_EQ(row["cout_achat"], 14500);  // 10 Riz at 1 000, 3 Huile at 1 500
  EXPECT_EQ(turnover["mois_global"].size(), 12u);
  EXPECT_EQ(turnover["mois_global"][month - 1]["ca"], 21000);
  // 21 000 − 14 500 = 6 500 of margin; 6 500 / 21 000 ≈ 30.95 %, reported as 31.0.
  EXPECT_EQ(turnover["annual_stats"]["total_benefice"], 6500);
  EXPECT_EQ(turnover["annual_stats"]["taux_marge"], 31.0);
  // Any month other than the current one must be empty, since every sale is dated today.
  const int other_month = month == 1 ? 2 : 1;
  EXPECT_TRUE(get_ok("/api/chiffre?annee=" + today.substr(0, 4) +
                     "&mois=" + std::to_string(other_month))["par_mois"]
                  .empty());
  const json invoices = get_ok("/api/facturations/" + today.substr(0, 4));
  // Eight sales were made; the cancelled one is left out, leaving seven invoices summing to 21
  // 000.
  ASSERT_EQ(invoices.size(), 7u) << invoices;
  std::int64_t invoiced = 0;
  for (const json& i : invoices) {
    invoiced += i["montant"].get<std::int64_t>();
    EXPECT_NE(i["idFacture"], cancelled);
    // The credit sale stays "Crédit" although 1 000 + 2 000 + 1 500 = 4 500 of its 6 000 has been
    // paid.
    EXPECT_EQ(i["statut"], i["idFacture"] == on_credit ? "Crédit" : "Payée") << i;
  }
  EXPECT_EQ(invoiced, 21000);
  EXPECT_EQ(get_ok("/api/facturations").size(), 7u);
  // The stock-movement journal of the day: the seven firm sales, the return and the
  // cancellation, the two installments, the replenishment and the loss.
  const json journal = get_ok("/api/inventaires/" + today + "/" + today);
  EXPECT_EQ(journal["stats"]["valeurVenteSortante"], 21000);
  EXPECT_EQ(journal["stats"]["recettesCredit"], 3500);
  EXPECT_EQ(journal["boutique"]["nom"], "Boutique Centre");
  int groups = 0, given_back = 0, payments = 0, exits = 0;
  for (const json& item : journal["items"]) {
    // Groups marked isReturn are counted apart: the return and the cancellation make the two given
    // back.
    if (item.value("isGroup", false)) (item["isReturn"] ? given_back : groups)++;
    if (item.value("type", "") == "paiement") payments++;
    if (item.value("type", "") == "retrait") exits++;
  }
  EXPECT_EQ(groups, 7);
  EXPECT_EQ(given_back, 2);
  EXPECT_EQ(payments, 2);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(get_ok("/api/inventaires")["stats"], journal["stats"]);
  // February 30 is refused as a date with 422, not read as a later day.
  EXPECT_EQ(service_.get("/api/inventaires/2026-02-30/" + today, admin_).status, 422);
  // Costs only for those allowed to see margins; the turnover only for those allowed to see it.
  service_.create_user("gerant@exemple.com", "gestionnaire", owner_.boutique_id, "secret-123",
                       {"can_view_ca"});
  service_.create_user("caisse@exemple.com", "vendeur", owner_.boutique_id);
  const Caller gerant{service_.login("gerant@exemple.com", "secret-123"), owner_.boutique_id};
  const Caller cashier{service_.login("caisse@exemple.com", "secret-123"), owner_.boutique_id};
  const json seen = get_ok("/api/chiffre", gerant);
  EXPECT_FALSE(seen["par_mois"][0].contains("cout_achat"));
  EXPECT_FALSE(seen["annual_stats"].contains("total_benefice"));
  EXPECT_EQ(seen["annual_stats"]["total_ca"], 21000);
  EXPECT_EQ(service_.get("/api/chiffre", cashier).status, 403);

  // Month 13 in a PDF date is refused with 422 like any invalid date.
  EXPECT_EQ(service_
                .post("/api/pdf/generate",
                      {{"type", "bilan"}, {"id", 0}, {"end_date", "2026-13-01"}}, admin_)
                .status,
            422);
}

struct RefusedEntry {
  std::string name;
  // Keys merged over a valid entry replace the valid value. An empty message checks only that some
  // message comes with the 422.
  json body_change;  // merged into a valid entry
  std::string message;
};

TEST_F(AccountingTest, RefusedManualEntriesWriteNothing) {
  const int year = this_year();
  const std::string today = utc_now("%Y-%m-%d");
  // Posted with is_active false, last year counts as closed for entries dated in it.
  ASSERT_EQ(
      service_.post("/api/anneeVente", {{"annee", year - 1}, {"is_active", false}}, admin_).status,
      201);
  // A sub-account created in the other shop; used from the first shop it must look unknown, like
  // an id that does not exist.
  const std::int64_t other_shop = service_.create_shop(owner_.email, "Annexe");
  const Caller annexe{admin_.token, other_shop};
  const auto foreign = service_.post("/api/comptabilite/comptes",
                                     {{"numero", "571900"},
                                      {"libelle", "Caisse de l'annexe"},
                                      {"classe", 5},
                                      {"type", "actif"},
                                      {"sens_normal", "debit"}},
                                     annexe);
  ASSERT_EQ(foreign.status, 201) << foreign.raw;
  const std::int64_t caisse = account("571"), capital = account("104");
  const std::int64_t foreign_id = foreign.body["compte"]["id"];
  const std::vector<RefusedEntry> cases{
      {"déséquilibrée",
       {{"lignes", {debit(caisse, 1000), credit(capital, 900)}}},
       "L'écriture n'est pas équilibrée."},
      {"une seule ligne",
       {{"lignes", {debit(caisse, 1000)}}},
       "Une écriture comporte au moins deux lignes."},
      {"compte non choisi",
       {{"lignes", {debit(0, 1000), credit(capital, 1000)}}},
       "Compte inconnu sur une ligne de l'écriture."},
      {"compte inexistant",
       {{"lignes", {debit(caisse, 1000), credit(987654, 1000)}}},
       "Compte inconnu sur une ligne de l'écriture."},
      {"sous-compte d'une autre boutique",
       {{"lignes", {debit(foreign_id, 1000), credit(capital, 1000)}}},
       "Compte inconnu sur une ligne de l'écriture."},
      {"exercice clôturé",
       {{"date_ecriture", std::to_string(year - 1) + "-06-01"}},
       "L'exercice " + std::to_string(year - 1) + " est clôturé."},
      {"débit et crédit sur une ligne",
       {{"lignes",
         {{{"compte_id", caisse}, {"debit", 1000}, {"credit", 1000}}, credit(capital, 0)}}},
       "Chaque ligne porte soit un débit, soit un crédit."},
      {"ligne vide",
       {{"lignes", {debit(caisse, 1000), credit(capital, 1000), debit(caisse, 0)}}},
       "Chaque ligne porte soit un débit, soit un crédit."},
      {"montant au-delà de 64 bits",
       {{"lignes",
         {debit(caisse, json::parse("18446744073709551615")),
          credit(capital, json::parse("18446744073709551615"))}}},
       ""},
      {"somme au-delà de 64 bits",
       {{"lignes", {debit(caisse, 9000000000000000000LL), credit(capital, 9000000000000000000LL)}}},
       ""},
      {"centimes", {{"lignes", {debit(caisse, 10000), credit(capital, 9999.995)}}}, ""},
      {"montant négatif", {{"lignes", {debit(caisse, -1000), credit(capital, -1000)}}}, ""},
      {"journal inconnu", {{"journal_code", "XX"}}, "Journal inconnu : « XX »."},
      {"date invalide",
       {{"date_ecriture", "2026-02-30"}},
       "La date de l'écriture n'est pas valide."},
      {"sans libellé", {{"libelle", "  "}}, ""},
  };
  // Every case starts from the same valid two-line entry of 1 000, so only the merged change can
  // cause the refusal.
  for (const RefusedEntry& c : cases) {
    json body{{"journal_code", "OD"},
              {"date_ecriture", today},
              {"libelle", "Apport"},
              {"lignes", {debit(caisse, 1000), credit(capital, 1000)}}};
    body.update(c.body_change);
    const auto answer = service_.post("/api/comptabilite/ecritures", body, admin_);
    EXPECT_EQ(answer.status, 422) << c.name << ": " << answer.raw;
    if (!c.message.empty()) {
      EXPECT_EQ(answer.message(), c.message) << c.name;
    }
    EXPECT_FALSE(answer.message().empty()) << c.name;
  }
  EXPECT_EQ(count_rows(service_, "ecritures"), 0);
  // A refused entry must not take a piece number either, so the numbering of accepted entries has
  // no gaps.
  EXPECT_EQ(count_rows(service_, "piece_sequences"), 0);

  // Accepted once, whatever the number of sends with its key; listed with its number.
  const std::vector<json> lignes{debit(caisse, 25000), credit(capital, 25000)};
  // Same key, same entry: the second send answers 200 with the first entry's id instead of writing
  // a second one.
  const auto first = entry(today, lignes, "OD", {{"idempotency_key", "apport-7"}});
  ASSERT_EQ(first.status, 201) << first.raw;
  EXPECT_EQ(first.message(), "Écriture comptable enregistrée avec succès.");
  const auto again = entry(today, lignes, "OD", {{"idempotency_key", "apport-7"}});
  EXPECT_EQ(again.status, 200) << again.raw;
  EXPECT_EQ(again.body["ecriture"]["id"], first.body["ecriture"]["id"]);
  // Lowercase "od-" finds the entry numbered "OD-…", so the search ignores case.
  const json listed = get_ok("/api/comptabilite/ecritures?search=od-");
  ASSERT_EQ(listed["data"].size(), 1u);
  EXPECT_EQ(listed["total"], 1);
  const json& e = listed["data"][0];
  // First manual piece of the year in journal OD, numbered with five digits.
  EXPECT_EQ(e["numero_piece"], "OD-" + std::to_string(year) + "-00001");
  EXPECT_EQ(e["source_type"], "manuel");
  EXPECT_EQ(e["journal"]["code"], "OD");
  EXPECT_EQ(e["lignes"][0]["compte"]["numero"], "571");
  EXPECT_EQ(e["lignes"][0]["libelle"], "Opération diverse");
  EXPECT_EQ(get_ok("/api/comptabilite/ecritures?search=inconnu")["total"], 0);
  // An end date before every entry lists nothing.
  EXPECT_EQ(get_ok("/api/comptabilite/ecritures?date_fin=2000-01-01")["total"], 0);
  // The other shop's books are its own.
  EXPECT_TRUE(get_ok("/api/comptabilite/ecritures", annexe)["data"].empty());
  EXPECT_TRUE(get_ok("/api/comptabilite/balance", annexe)["comptes"].empty());

  // The export for the accountant: one line per entry line.
  const auto file = service_.request("GET", "/api/comptabilite/export-fec", admin_);
  ASSERT_EQ(file.status, 200);
  const std::string expected_head =
      "\xEF\xBB\xBFJournalCode;JournalLib;EcritureNum;EcritureDate;CompteNum;CompteLib;"
      "CompAuxNum;CompAuxLib;PieceRef;PieceDate;EcritureLib;Debit;Credit;EcritureLet;DateLet;"
      "ValidDate;Montantdevise;Idevise\r\n";
  // The file opens with these fixed bytes, then the semicolon-separated column names, with CRLF
  // line ends.
  ASSERT_EQ(file.raw.substr(0, expected_head.size()), expected_head);
  std::string day = today;
  // The export writes dates as YYYYMMDD.
  day.erase(std::remove(day.begin(), day.end(), '-'), day.end());
  const std::string piece = "OD-" + std::to_string(year) + "-00001";
  // The debit line of the 25 000 entry: account 571 "Caisse", amounts with a decimal comma and two
  // decimals, and the entry date repeated as piece and validation date.
  EXPECT_NE(file.raw.find("OD;Opérations diverses;" + piece + ";" + day + ";571;Caisse;;;" + piece +
                          ";" + day + ";Opération diverse;25000,00;0,00;;;" + day + ";;\r\n"),
            std::string::npos)
      << file.raw;
  // Three line ends: the header and the two lines of the one accepted entry.
  EXPECT_EQ(std::count(file.raw.begin(), file.raw.end(), '\n'), 3);

  // Statements are the books' people's: a seller reads none of them.
  service_.create_user("vendeur@exemple.com", "vendeur", owner_.boutique_id);
  service_.create_user("comptable@exemple.com", "comptable", owner_.boutique_id);
  const Caller vendeur{service_.login("vendeur@exemple.com", "secret-123"), owner_.boutique_id};
  const Caller comptable{service_.login("comptable@exemple.com", "secret-123"), owner_.boutique_id};
  EXPECT_EQ(service_.get("/api/comptabilite/balance", vendeur).status, 403);
  EXPECT_EQ(service_.post("/api/comptabilite/ecritures", json::object(), vendeur).status, 403);
  // The accountant role reads the statements the seller is refused.
  EXPECT_EQ(service_.get("/api/comptabilite/bilan", comptable).status, 200);
}

struct RefusedAccount {
  std::string name;
  json change;
  // The key that must appear under "errors" in the 422 answer.
  std::string field;
};

TEST_F(AccountingTest, ChartTakesOnlyConsistentSubAccounts) {
  // A six-digit number under reference account 571, with the class matching its first digit; each
  // case below breaks one of these.
  const json valid{{"numero", "571101"},
                   {"libelle", "Caisse du comptoir"},
                   {"classe", 5},
                   {"type", "actif"},
                   {"sens_normal", "debit"}};
  const auto created = service_.post("/api/comptabilite/comptes", valid, admin_);
  ASSERT_EQ(created.status, 201) << created.raw;
  EXPECT_EQ(created.message(), "Sous-compte créé avec succès.");
  const std::int64_t id = created.body["compte"]["id"];

  // The number must be digits only, must not be too short or too long (2 and 13 digits refused; 4
  // and 6 accepted), must start with its class digit, must not be a reference number or one
  // already created, and must extend an existing account.
  const std::vector<RefusedAccount> cases{
      {"lettres", {{"numero", "57a101"}}, "numero"},
      {"trop court", {{"numero", "57"}}, "numero"},
      {"trop long", {{"numero", "5711011111111"}}, "numero"},
      {"classe d'un autre chiffre", {{"numero", "671101"}}, "numero"},
      {"compte du plan de référence", {{"numero", "571"}}, "numero"},
      {"déjà créé par la boutique", json::object(), "numero"},
      {"sans compte parent", {{"numero", "5999"}}, "numero"},
      {"classe hors plan", {{"classe", 9}, {"numero", "971101"}}, "classe"},
      {"type inconnu", {{"numero", "571102"}, {"type", "banque"}}, "type"},
      {"sens inconnu", {{"numero", "571102"}, {"sens_normal", "gauche"}}, "sens_normal"},
      {"sans intitulé", {{"numero", "571102"}, {"libelle", " "}}, "libelle"},
  };
  for (const RefusedAccount& c : cases) {
    json body = valid;
    body.update(c.change);
    const auto answer = service_.post("/api/comptabilite/comptes", body, admin_);
    EXPECT_EQ(answer.status, 422) << c.name << ": " << answer.raw;
    EXPECT_TRUE(answer.body["errors"].contains(c.field)) << c.name << ": " << answer.raw;
    EXPECT_FALSE(answer.message().empty()) << c.name;
  }
  // Only the first valid sub-account was written.
  EXPECT_EQ(count_rows(service_, "comptes", "boutique_id IS NOT NULL"), 1);

  // Listed with the class filter and the search, as the shop's own.
  const json found = get_ok("/api/comptabilite/comptes?classe=5&search=COMPTOIR");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["numero"], "571101");
  EXPECT_EQ(found[0]["is_system"], false);
  const json classe6 = get_ok("/api/comptabilite/comptes?classe=6");
  ASSERT_FALSE(classe6.empty());
  for (const json& a : classe6) EXPECT_EQ(a["classe"], 6);
  EXPECT_TRUE(
      get_ok("/api/comptabilite/comptes?search=50%25").empty());  // a wildcard is a character
  const json journals = get_ok("/api/comptabilite/journaux");
  std::vector<std::string> codes;
  for (const json& j : journals) codes.push_back(j["code"]);
  EXPECT_EQ(codes, (std::vector<std::string>{"AC", "AN", "BQ", "CA", "MM", "OD", "VT"}));

  // Deletion: never a reference account, never one that carries entries.
  EXPECT_EQ(
      service_
          .request("DELETE", "/api/comptabilite/comptes/" + std::to_string(account("571")), admin_)
          .status,
      422);
  // One entry on the sub-account is enough to block its deletion.
  ASSERT_EQ(entry(utc_now("%Y-%m-%d"), {debit(id, 500), credit(account("104"), 500)}).status, 201);
  const auto in_use =
      service_.request("DELETE", "/api/comptabilite/comptes/" + std::to_string(id), admin_);
  EXPECT_EQ(in_use.status, 422);
  EXPECT_EQ(in_use.message(), "Ce compte porte des écritures et ne peut pas être supprimé.");
  json spare = valid;
  // A second sub-account with no entries, which may be deleted.
  spare.update({{"numero", "5711"}, {"libelle", "Caisse de réserve"}});
  const auto unused = service_.post("/api/comptabilite/comptes", spare, admin_);
  ASSERT_EQ(unused.status, 201) << unused.raw;
  EXPECT_EQ(service_
                .request("DELETE",
                         "/api/comptabilite/comptes/" +
                             std::to_string(unused.body["compte"]["id"].get<std::int64_t>()),
                         admin_)
                .status,
            200);
  EXPECT_EQ(count_rows(service_, "comptes", "numero = '5711'"), 0);
}

TEST_F(AccountingTest, ClosingCarriesTheResultForwardAndLeavesTheClosedYear) {
  const int year = this_year();
  const std::string last = std::to_string(year - 1);
  const auto opened =
      service_.post("/api/anneeVente", {{"annee", year - 1}, {"is_active", true}}, admin_);
  ASSERT_EQ(opened.status, 201) << opened.raw;
  const std::int64_t last_id = opened.body["annee_vente"]["id"];
  const std::string june = last + "-06-01";
  // Last year's entries: 100 000 of capital, 30 000 bought and 45 000 sold. The result is 45 000 −
  // 30 000 = 15 000 and the cash 100 000 − 30 000 + 45 000 = 115 000.
  ASSERT_EQ(entry(june, {debit(account("571"), 100000), credit(account("104"), 100000)}).status,
            201);
  ASSERT_EQ(entry(june, {debit(account("601"), 30000), credit(account("571"), 30000)}).status, 201);
  ASSERT_EQ(entry(june, {debit(account("571"), 45000), credit(account("701"), 45000)}).status, 201);
  const std::string last_year = "?date_debut=" + last + "-01-01&date_fin=" + last + "-12-31";
  const std::vector<std::string> statements{"balance", "compte-resultat", "bilan", "grand-livre"};
  std::map<std::string, json> before;
  // Snapshot of last year's four statements, compared after closing.
  for (const auto& s : statements) before[s] = get_ok("/api/comptabilite/" + s + last_year);
  EXPECT_EQ(before["compte-resultat"]["resultat_net"], 15000);

  const auto toggle = [&] {
    return service_.request("PATCH",
                            "/api/anneeVente/" + std::to_string(last_id) + "/toggle-status", admin_,
                            json::object());
  };
  // The year was active, so this first toggle closes it.
  ASSERT_EQ(toggle().status, 200);
  // Closing writes its carry into the new year only; the closed year's statements must be
  // unchanged.
  for (const auto& s : statements) {
    EXPECT_EQ(get_ok("/api/comptabilite/" + s + last_year), before[s]) << s;
  }
  EXPECT_EQ(entry(june, {debit(account("571"), 1), credit(account("104"), 1)}).message(),
            "L'exercice " + last + " est clôturé.");

  // The new year opens on the carried balances: cash 115 000, capital 100 000, and last
  // year's result waiting on 12; nothing of last year's charges or sales.
  const json carried =
      get_ok("/api/comptabilite/ecritures?journal_id=" +
             std::to_string(service_.sql_number("SELECT id FROM journaux WHERE code = 'AN'")));
  ASSERT_EQ(carried["data"].size(), 1u);
  EXPECT_EQ(carried["data"][0]["date_ecriture"], std::to_string(year) + "-01-01");
  EXPECT_EQ(carried["data"][0]["source_type"], "a_nouveau");
  json sheet = get_ok("/api/comptabilite/bilan");
  EXPECT_EQ(by_numero(sheet["actif"]["tresorerie"]), (Amounts{{"571", 115000}}));
  EXPECT_EQ(by_numero(sheet["passif"]["capitaux"]),
            (Amounts{{"104", 100000}, {"12", 15000}, {"13", 0}}));
  EXPECT_TRUE(sheet["equilibre"]);
  const json income = get_ok("/api/comptabilite/compte-resultat");
  EXPECT_EQ(income["resultat_net"], 0);
  EXPECT_TRUE(income["charges"].empty());
  const json balance = get_ok("/api/comptabilite/balance");
  // The carried entry alone: 115 000 debited on 571, against 100 000 on 104 and 15 000 on 12.
  EXPECT_EQ(balance["totaux"]["total_debit"], 115000);
  EXPECT_TRUE(balance["totaux"]["is_equilibree"]);

  // This year's activity adds to the carried books.
  ASSERT_EQ(entry(utc_now("%Y-%m-%d"), {debit(account("571"), 5000), credit(account("701"), 5000)})
                .status,
            201);
  sheet = get_ok("/api/comptabilite/bilan");
  EXPECT_EQ(by_numero(sheet["passif"]["capitaux"]),
            (Amounts{{"104", 100000}, {"12", 15000}, {"13", 5000}}));
  EXPECT_EQ(sheet["actif"]["total"], 120000);
  EXPECT_TRUE(sheet["equilibre"]);

  // Reopened, the carry is cancelled by a contra-entry and last year's result is open again;
  // closed again, carried again.
  ASSERT_EQ(toggle().status, 200);
  sheet = get_ok("/api/comptabilite/bilan");
  EXPECT_EQ(by_numero(sheet["passif"]["capitaux"]), (Amounts{{"104", 100000}, {"13", 20000}}));
  EXPECT_EQ(by_numero(sheet["actif"]["tresorerie"]), (Amounts{{"571", 120000}}));
  ASSERT_EQ(toggle().status, 200);
  sheet = get_ok("/api/comptabilite/bilan");
  EXPECT_EQ(by_numero(sheet["passif"]["capitaux"]),
            (Amounts{{"104", 100000}, {"12", 15000}, {"13", 5000}}));
  // The first carry, its contra-entry, and the second carry.
  EXPECT_EQ(count_rows(service_, "ecritures", "source_type = 'a_nouveau'"), 3);
}

}  // namespace
}  // namespace tobaro::testing
