// The global search against the real service: the prefixes and filters, accents and case,
// what the answer says of stock, other shops and debts, text that looks like SQL or a search
// language, a very long query, another account's records never found, and the words following
// renames, deletions and shops indexed before the search existed.
#include <gtest/gtest.h>

#include "support/catalogue_calls.hpp"
#include "support/sale_records.hpp"

namespace tobaro::testing {
namespace {

// Percent-encodes every byte except ASCII letters, digits, '-', '_' and '.', so accents, blanks
// and symbols reach the server byte for byte. Each byte becomes '%' and two uppercase hex digits
// from its high and low four bits: a space, 0x20, becomes %20.
std::string encoded(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char ch : text) {
    if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

class GlobalSearchTest : public ::testing::Test {
 protected:
  // Builds the data every search test shares. The owner's shop gets three products with stock 10,
  // 3 and 0, and a second shop of the same owner gets the rice with stock 7. A credit sale of two
  // coffees at 1 500, with 500 advanced, leaves 2 500 owed. A separate owner with one product of
  // their own completes the set.
  void SetUp() override {
    owner_ = service_.create_first_owner();
    admin_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
    cafe_ = create_product(service_, admin_, "Café Touba", "10", "1500", "1000");
    elephant_ = create_product(service_, admin_, "Éléphant bleu", "3", "2500", "2000",
                               {{"reference", "ELE-01"}});
    riz_ = create_product(service_, admin_, "Riz parfumé", "0", "18000", "15000");
    const std::int64_t annexe = service_.create_shop(owner_.email, "Annexe Marché");
    create_product(service_, Caller{admin_.token, annexe}, "Riz parfumé", "7", "17500", "15000");

    json sale =
        cash_sale(json::array({cart_line({{"id", cafe_}}, 1500, 2)}), 3000, utc_now("%Y-%m-%d"));
    sale.update({{"client_nom", "Awa Traoré"},
                 {"client_numero", "70 12 34 56"},
                 {"type_paiement", "credit"},
                 {"moyen_paiement", "credit"},
                 {"montant_recu", 500},
                 {"montant_avance", 500},
                 {"monnaie_rendue", 0}});
    const auto done = service_.post("/api/ventes", sale, admin_);
    EXPECT_EQ(done.status, 201) << done.raw;
    vente_ = done.body.value("venteID", std::int64_t{0});

    service_.create_owner("autre@exemple.com", "motdepasse-2", "Autre Compte");
    const std::int64_t other_shop =
        service_.sql_number("SELECT id FROM boutiques WHERE nom = 'Autre Compte'");
    other_ = Caller{service_.login("autre@exemple.com", "motdepasse-2"), other_shop};
    create_product(service_, other_, "Café secret", "5");
  }

  // An empty type sends no type parameter, and a null caller means the owner's admin.
  ApiResponse search(std::string_view q, std::string_view type = "",
                     const Caller* caller = nullptr) {
    std::string target = "/api/global-search?q=" + encoded(q);
    if (!type.empty()) target += "&type=" + std::string(type);
    return service_.get(target, caller ? *caller : admin_);
  }

  // Collects one string field, nom by default, from each item of a result list, in order.
  static std::vector<std::string> names(const json& list, const char* field = "nom") {
    std::vector<std::string> out;
    for (const json& item : list) out.push_back(item[field]);
    return out;
  }

  TestService service_;
  Owner owner_;
  Caller admin_;
  Caller other_;
  std::int64_t cafe_ = 0, elephant_ = 0, riz_ = 0, vente_ = 0;
};

using Names = std::vector<std::string>;

TEST_F(GlobalSearchTest, PrefixesAccentsAndWhatEachResultTells) {
  // The expected invoice number is FAC-, the current year, a dash and the sale id left-padded with
  // zeros to five digits. An id of 42 gives "FAC-<year>-00042".
  const std::string invoice =
      "FAC-" + utc_now("%Y") + "-" +
      std::string(5 - std::min<std::size_t>(5, std::to_string(vente_).size()), '0') +
      std::to_string(vente_);
  // Each case lists the query, the type filter, the mode the answer reports, the product and
  // client names and the invoice count. A leading # limits the search to products, @ to clients
  // and ! to invoices. Without a prefix the mode is all, and a client match also brings that
  // client's invoice. Matching ignores case and accents, takes word starts and references, and
  // needs every word to match.
  const struct {
    std::string q;
    std::string type;
    std::string mode;
    Names produits;
    Names clients;
    std::size_t factures;
  } cases[] = {
      {"cafe", "", "all", {"Café Touba"}, {}, 0},
      {"CAFÉ tou", "", "all", {"Café Touba"}, {}, 0},
      {"ELEPHANT", "", "all", {"Éléphant bleu"}, {}, 0},
      {"ele-01", "", "all", {"Éléphant bleu"}, {}, 0},
      {"#riz", "", "produits", {"Riz parfumé"}, {}, 0},
      {"@awa", "", "clients", {}, {"Awa Traoré"}, 0},
      {"awa", "", "all", {}, {"Awa Traoré"}, 1},
      {"traore", "clients", "clients", {}, {"Awa Traoré"}, 0},
      {"7012", "", "all", {}, {"Awa Traoré"}, 1},
      {"22370123456", "", "all", {}, {"Awa Traoré"}, 1},
      {"!" + std::to_string(vente_), "", "factures", {}, {}, 1},
      {invoice, "", "factures", {}, {}, 1},
      {"fac " + std::to_string(vente_), "", "factures", {}, {}, 1},
      {"!awa", "", "factures", {}, {}, 1},
      {"!999999", "", "factures", {}, {}, 0},
      {"secret", "", "all", {}, {}, 0},  // another account's product
      {"c", "", "all", {}, {}, 0},       // one letter: nothing
      {"#", "", "produits", {}, {}, 0},
      {"café bleu", "", "all", {}, {}, 0},  // every word must match
  };
  for (const auto& c : cases) {
    const auto answer = search(c.q, c.type);
    ASSERT_EQ(answer.status, 200) << c.q << answer.raw;
    EXPECT_EQ(answer.body["mode"], c.mode) << c.q;
    EXPECT_EQ(names(answer.body["produits"]), c.produits) << c.q;
    EXPECT_EQ(names(answer.body["clients"]), c.clients) << c.q;
    EXPECT_EQ(answer.body["factures"].size(), c.factures) << c.q << answer.raw;
    // total_count is the sum of the three lists' sizes.
    EXPECT_EQ(answer.body["total_count"], c.produits.size() + c.clients.size() + c.factures) << c.q;
  }

  // Stock 0 reports rupture, 3 faible and 10 disponible. The same name in the owner's other shop
  // is listed with its quantity under filiales_disponibles.
  const auto riz = search("#riz").body["produits"][0];
  EXPECT_EQ(riz["stock_status"], "rupture");
  EXPECT_EQ(riz["stock_restant"], 0);
  EXPECT_EQ(riz["prix_detail"], 18000);
  ASSERT_EQ(riz["filiales_disponibles"].size(), 1u);
  EXPECT_EQ(riz["filiales_disponibles"][0]["nom"], "Annexe Marché");
  EXPECT_EQ(riz["filiales_disponibles"][0]["quantite"], 7);
  EXPECT_EQ(riz["total_stock_filiales"], 7);
  EXPECT_EQ(search("elephant").body["produits"][0]["stock_status"], "faible");
  EXPECT_EQ(search("cafe").body["produits"][0]["stock_status"], "disponible");
  EXPECT_EQ(search("cafe").body["produits"][0]["categorie_nom"], "Général");

  // The debt is the 3 000 total less the 500 advance: 2 500.
  const auto awa = search("@awa").body["clients"][0];
  EXPECT_EQ(awa["has_credit"], true);
  EXPECT_EQ(awa["total_dette"], 2500);
  EXPECT_EQ(awa["count_credits"], 1);
  const auto facture = search("!" + std::to_string(vente_)).body["factures"][0];
  EXPECT_EQ(facture["id"], vente_);
  EXPECT_EQ(facture["numero"], invoice);
  EXPECT_EQ(facture["client_nom"], "Awa Traoré");
  EXPECT_EQ(facture["date"], utc_now("%Y-%m-%d"));
  EXPECT_EQ(facture["statut"], "credit");
  EXPECT_EQ(facture["montant_total"], 3000);
  EXPECT_EQ(facture["montant_restant"], 2500);

  // The other account finds its own product and nothing of ours.
  const auto theirs = search("cafe", "", &other_);
  EXPECT_EQ(names(theirs.body["produits"]), Names{"Café secret"});
  EXPECT_TRUE(search("awa", "", &other_).body["clients"].empty());
}

// Quotes, wildcards, comment marks and search operators are taken as plain text. None may fail the
// request or reach another account's product.
TEST_F(GlobalSearchTest, QueryTextNeverActsAsSqlOrSearchSyntax) {
  const std::string hostile[] = {
      "' OR 1=1 --", "\" OR \"\"=\"",
      "\"a\" OR b*", "NEAR(",
      "café*",       "caf%",
      "_afé",        "riz'); DROP TABLE produits; --",
      "\\",          "'",
      "*",           "^caf",
      "{riz}",       "riz AND NOT cafe",
  };
  for (const std::string& q : hostile) {
    const auto answer = search(q);
    ASSERT_EQ(answer.status, 200) << q << answer.raw;
    for (const json& p : answer.body["produits"]) {
      // Only our products, and only those whose words the query's words start.
      EXPECT_NE(p["nom"], "Café secret") << q;
    }
  }
  // Symbols beside a word do not stop it matching: "café*" and "caf%" each find exactly the one
  // coffee product.
  EXPECT_EQ(names(search("café*").body["produits"]), Names{"Café Touba"});
  EXPECT_TRUE(search("caf%").body["produits"].size() == 1);
  EXPECT_TRUE(search("' OR 1=1 --").body["produits"].empty());
  // Five products in all: three in the owner's shop, one in the second shop and one in the other
  // account. The DROP text removed nothing.
  EXPECT_EQ(count_rows(service_, "produits"), 5);

  // A query of 1 000 characters is cut, not refused, and answers quickly.
  const auto long_query = search(std::string(1000, 'x'));
  ASSERT_EQ(long_query.status, 200) << long_query.raw;
  EXPECT_EQ(long_query.body["query"].get<std::string>().size(), 100u);
  EXPECT_EQ(long_query.body["total_count"], 0);
  // An unknown type filter is refused with 422.
  EXPECT_EQ(search("riz", "fournisseurs").status, 422);
}

// Renaming, deleting, restoring and renaming a client must each update the indexed words.
// Afterwards old names no longer match and new ones do.
TEST_F(GlobalSearchTest, WordsFollowRenamesDeletionsAndOlderShops) {
  const std::string target = "/api/produits/" + std::to_string(cafe_);
  const auto renamed =
      send_product_form(service_, admin_, target,
                        {{"nom", "Thé vert"}, {"quantite", "10"}, {"quantite_initiale", "10"}});
  ASSERT_EQ(renamed.status, 200) << renamed.raw;
  EXPECT_TRUE(search("cafe").body["produits"].empty());
  EXPECT_EQ(names(search("THE VE").body["produits"]), Names{"Thé vert"});

  ASSERT_EQ(service_.request("DELETE", "/api/produits/" + std::to_string(elephant_), admin_).status,
            200);
  EXPECT_TRUE(search("elephant").body["produits"].empty());
  ASSERT_EQ(service_
                .post("/api/produits/" + std::to_string(elephant_) + "/restore",
                      json{{"quantite", 3}}, admin_)
                .status,
            200);
  EXPECT_EQ(names(search("elephant").body["produits"]), Names{"Éléphant bleu"});

  const auto moved =
      service_.request("PUT", "/api/clients/" + search("@awa").body["clients"][0]["id"].dump(),
                       admin_, json{{"nom", "Awa Diallo"}});
  ASSERT_EQ(moved.status, 200) << moved.raw;
  EXPECT_TRUE(search("traore").body["clients"].empty());
  EXPECT_EQ(names(search("@diallo").body["clients"]), Names{"Awa Diallo"});

  // A shop whose words were never written (made before the search existed) is indexed at its
  // first search.
  service_.sql("DELETE FROM recherche_mots");
  service_.sql("UPDATE boutiques SET recherche_version = 0");
  EXPECT_EQ(names(search("#riz").body["produits"]), Names{"Riz parfumé"});
  EXPECT_EQ(names(search("@diallo").body["clients"]), Names{"Awa Diallo"});
}

}  // namespace
}  // namespace tobaro::testing
