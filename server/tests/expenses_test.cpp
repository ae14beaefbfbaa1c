// Expenses against the real service: refused cleanly with French reasons, booked on the
// charge account of their type against the treasury of their mode, the entry reversed on a
// change or a deletion, cash ones out of the till, a creation sent twice recorded once; the
// paged list and the year's dashboard.
#include <gtest/gtest.h>

#include "support/catalogue_calls.hpp"
#include "support/sale_records.hpp"

namespace tobaro::testing {
namespace {

// Today's UTC date as YYYY-MM-DD, the form the expense date field expects.
std::string today() { return utc_now("%Y-%m-%d"); }

class ExpensesTest : public ::testing::Test {
 protected:
  // Every test starts from a fresh service whose first owner is logged in as the admin caller of
  // that owner's shop.
  void SetUp() override {
    owner_ = service_.create_first_owner();
    admin_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
  }

  // A valid rent expense of 50 000 paid in cash today. The changes overwrite keys through
  // json::update, so a null value blanks a field instead of removing it.
  json form(const json& changes = json::object()) {
    json body{{"type", "loyer"},
              {"montant", 50000},
              {"mode_paiement", "especes"},
              {"beneficiaire", "Propriétaire"},
              {"reference_piece", "REC-44"},
              {"description", "Loyer de décembre"},
              {"date", today()},
              {"boutique_id", std::to_string(owner_.boutique_id)}};
    body.update(changes);
    return body;
  }

  // Debit minus credit over every entry line of the account with that number. An expense raises
  // its charge account and lowers its treasury account by the same amount.
  std::int64_t balance(const std::string& compte) {
    return service_.sql_number(
        "SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM ecriture_lignes l JOIN comptes c ON "
        "c.id = l.compte_id WHERE c.numero = '" +
        compte + "'");
  }

  // Sum of every till movement; a cash expense enters as a negative amount.
  std::int64_t till() {
    return service_.sql_number("SELECT COALESCE(SUM(montant), 0) FROM mouvements_caisse");
  }

  // Double-entry check: total debits equal total credits over every line.
  bool books_balance() {
    return service_.sql_number(
               "SELECT COALESCE(SUM(debit), 0) - COALESCE(SUM(credit), 0) FROM ecriture_lignes") ==
           0;
  }

  TestService service_;
  Owner owner_;
  Caller admin_;
};

// Each bad field gives 422 with that field listed under errors. Another shop's id gives 403. Every
// refusal carries a message, and none of them leaves an expense, entry or till movement behind.
TEST_F(ExpensesTest, RefusalsAreFrenchAndWriteNothing) {
  struct Case {
    std::string name;
    json changes;
    int status;
    std::string field;
  };
  const std::vector<Case> cases{
      {"type inconnu", {{"type", "cadeau"}}, 422, "type"},
      {"type en capitales", {{"type", "Loyer"}}, 422, "type"},
      {"type absent", {{"type", nullptr}}, 422, "type"},
      {"montant négatif", {{"montant", -1}}, 422, "montant"},
      {"montant fractionnaire", {{"montant", 10.5}}, 422, "montant"},
      {"montant en lettres", {{"montant", "mille"}}, 422, "montant"},
      {"mode inconnu", {{"mode_paiement", "bitcoin"}}, 422, "mode_paiement"},
      {"date invalide", {{"date", "2025-13-01"}}, 422, "date"},
      {"date future", {{"date", "2999-01-01"}}, 422, "date"},
      {"bénéficiaire trop long", {{"beneficiaire", std::string(256, 'a')}}, 422, "beneficiaire"},
      {"autre boutique", {{"boutique_id", 999}}, 403, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto refused = service_.post("/api/expenses", form(c.changes), admin_);
    EXPECT_EQ(refused.status, c.status) << refused.raw;
    EXPECT_FALSE(refused.message().empty()) << refused.raw;
    if (!c.field.empty()) {
      EXPECT_TRUE(refused.body["errors"].contains(c.field)) << refused.raw;
    }
  }
  EXPECT_EQ(count_rows(service_, "depenses"), 0);
  EXPECT_EQ(count_rows(service_, "ecritures"), 0);
  EXPECT_EQ(count_rows(service_, "mouvements_caisse"), 0);
  const auto future = service_.post("/api/expenses", form({{"date", "2999-01-01"}}), admin_);
  EXPECT_EQ(future.body["errors"]["date"][0],
            "La date de la dépense ne peut pas être dans le futur.");
}

// Each row names an expense type, a payment mode and the charge and treasury account numbers the
// test expects. Balances are read before and after one post of 1 200, so the charge must rise by 1
// 200 and the treasury fall by 1 200.
TEST_F(ExpensesTest, EachTypeAndModeIsBookedOnItsAccounts) {
  struct Case {
    std::string type, mode, charge, treasury;
  };
  const std::vector<Case> cases{
      {"loyer", "especes", "622", "571"},           {"salaire", "virement", "661", "521"},
      {"électricité", "cheque", "6052", "521"},     {"achat marchandise", "wave", "601", "5521"},
      {"transport", "orange_money", "618", "5522"}, {"autres", "moov_money", "658", "5523"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " / " + c.mode);
    const std::int64_t charge = balance(c.charge);
    const std::int64_t treasury = balance(c.treasury);
    const auto done = service_.post(
        "/api/expenses", form({{"type", c.type}, {"mode_paiement", c.mode}, {"montant", 1200}}),
        admin_);
    ASSERT_EQ(done.status, 201) << done.raw;
    EXPECT_EQ(done.body["data"]["montant"], 1200);
    EXPECT_EQ(balance(c.charge) - charge, 1200);
    EXPECT_EQ(balance(c.treasury) - treasury, -1200);
  }
  // Only the cash one left the till.
  EXPECT_EQ(till(), -1200);
  EXPECT_TRUE(books_balance());
  // An expense of 0 is accepted and books nothing.
  EXPECT_EQ(service_.post("/api/expenses", form({{"montant", 0}}), admin_).status, 201);
  // Six entries, one per typed expense; the zero expense added none.
  EXPECT_EQ(count_rows(service_, "ecritures"), 6);
}

TEST_F(ExpensesTest, ChangeAndDeletionReverseTheEntryAndTheTill) {
  const auto created = service_.post("/api/expenses", form(), admin_);
  ASSERT_EQ(created.status, 201) << created.raw;
  const std::string id = std::to_string(created.body["data"]["id"].get<std::int64_t>());
  EXPECT_EQ(till(), -50000);

  // Rent paid by cheque rather than cash, and for less.
  const auto changed = service_.request(
      "PUT", "/api/expenses/" + id, admin_,
      form({{"mode_paiement", "cheque"}, {"montant", 45000}, {"type", "électricité"}}));
  // The change reverses the old entry, so the rent and cash accounts return to 0. The new charge
  // and cheque accounts hold 45 000. The cash movement is undone as well, since a cheque never
  // touches the till.
  ASSERT_EQ(changed.status, 200) << changed.raw;
  EXPECT_EQ(balance("622"), 0);
  EXPECT_EQ(balance("571"), 0);
  EXPECT_EQ(balance("6052"), 45000);
  EXPECT_EQ(balance("521"), -45000);
  EXPECT_EQ(till(), 0);
  // The single read returns its fields at the top level, not under data as creation does.
  const auto read = service_.get("/api/expenses/" + id, admin_);
  EXPECT_EQ(read.body["type"], "électricité");
  EXPECT_EQ(read.body["montant"], 45000);
  EXPECT_EQ(read.body["reference_piece"], "REC-44");

  const auto removed = service_.request("DELETE", "/api/expenses/" + id, admin_);
  ASSERT_EQ(removed.status, 200) << removed.raw;
  EXPECT_EQ(removed.message(), "Dépense supprimée avec succès");
  EXPECT_EQ(balance("6052"), 0);
  EXPECT_EQ(balance("521"), 0);
  // Four entries: the first booking, its reversal on the change, the new booking and its reversal
  // on deletion. Entries are reversed, never erased.
  EXPECT_EQ(count_rows(service_, "ecritures", "source_type = 'depense'"), 4);
  EXPECT_TRUE(books_balance());
  EXPECT_EQ(service_.get("/api/expenses/" + id, admin_).status, 404);
  // A second deletion finds nothing and gives 404 instead of booking another reversal.
  EXPECT_EQ(service_.request("DELETE", "/api/expenses/" + id, admin_).status, 404);
}

// The key is resent with an identical body. The second call answers 200 with duplicate true and
// the first id, and adds no row and no till movement.
TEST_F(ExpensesTest, ACreationSentTwiceIsRecordedOnce) {
  const json body = form({{"idempotency_key", "dep-1"}});
  const auto first = service_.post("/api/expenses", body, admin_);
  ASSERT_EQ(first.status, 201) << first.raw;
  const auto again = service_.post("/api/expenses", body, admin_);
  EXPECT_EQ(again.status, 200) << again.raw;
  EXPECT_EQ(again.body["duplicate"], true);
  EXPECT_EQ(again.body["data"]["id"], first.body["data"]["id"]);
  EXPECT_EQ(count_rows(service_, "depenses"), 1);
  EXPECT_EQ(till(), -50000);
}

TEST_F(ExpensesTest, ListPagesNewestFirstAndDashboardSumsTheYear) {
  // 17 expenses of March 2025 (its fiscal year open) and one of today: the list pages by 15.
  service_.sql("INSERT INTO annees_vente (boutique_id, annee, is_active) VALUES (" +
               std::to_string(owner_.boutique_id) + ", 2025, 1)");
  // Day i costs 1 000 × i and is paid by wave, so the till is untouched. Odd days are transport
  // and even days rent.
  for (int i = 1; i <= 17; ++i) {
    const json body =
        form({{"date", "2025-03-" + std::string(i < 10 ? "0" : "") + std::to_string(i)},
              {"montant", 1000 * i},
              {"mode_paiement", "wave"},
              {"type", i % 2 ? "transport" : "loyer"}});
    ASSERT_EQ(service_.post("/api/expenses", body, admin_).status, 201);
  }
  ASSERT_EQ(service_.post("/api/expenses", form({{"montant", 700}}), admin_).status, 201);
  // 18 expenses at 15 a page make 2 pages. Newest date comes first, so today's expense precedes 17
  // March.
  const auto first = service_.get("/api/expenses?page=1", admin_);
  ASSERT_EQ(first.status, 200) << first.raw;
  EXPECT_EQ(first.body["total"], 18);
  EXPECT_EQ(first.body["last_page"], 2);
  ASSERT_EQ(first.body["data"].size(), 15u);
  EXPECT_EQ(first.body["data"][0]["date"], today());
  EXPECT_EQ(first.body["data"][1]["date"], "2025-03-17");
  EXPECT_EQ(service_.get("/api/expenses?page=2", admin_).body["data"].size(), 3u);

  const auto march = service_.get("/api/expenses/dashboard?year=2025", admin_);
  ASSERT_EQ(march.status, 200) << march.raw;
  // 1 000 + … + 17 000 = 153 000; odd days transport (81 000), even ones rent (72 000).
  EXPECT_EQ(
      march.body,
      (json{{"total_year", 153000},
            {"monthly_evolution", {{{"month", 3}, {"total", 153000}}}},
            {"breakdown_by_type",
             {{{"type", "transport"}, {"total", 81000}}, {{"type", "loyer"}, {"total", 72000}}}}}));
  // A year with no expense gives a zero total and an empty monthly list.
  const auto empty = service_.get("/api/expenses/dashboard?year=2024", admin_);
  EXPECT_EQ(empty.body["total_year"], 0);
  EXPECT_TRUE(empty.body["monthly_evolution"].empty());
}

// A user created with the vendeur role is refused with 403 both for the list and for a creation.
TEST_F(ExpensesTest, ACashierCannotReachExpenses) {
  service_.create_user("caissier@exemple.com", "vendeur", owner_.boutique_id);
  const Caller vendeur{service_.login("caissier@exemple.com", "secret-123"), owner_.boutique_id};
  EXPECT_EQ(service_.get("/api/expenses", vendeur).status, 403);
  EXPECT_EQ(service_.post("/api/expenses", form(), vendeur).status, 403);
}

}  // namespace
}  // namespace tobaro::testing
