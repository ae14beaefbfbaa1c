// Invoices of recorded sales against the real service: the invoice data as the invoice view
// reads it, its PDF, and the refusals (proformas, other shops, unknown ids, other types).
#include <gtest/gtest.h>

#include "support/catalogue_calls.hpp"
#include "support/pdf_text.hpp"
#include "support/sale_records.hpp"

namespace tobaro::testing {
namespace {

// An amount as the PDF's extracted text shows it.
std::string grouped(std::int64_t value) {
  // Inserts a space before each group of three digits counted from the right, and the i > 0 test
  // keeps a leading space off when the length is a multiple of three: 4500 gives "4 500", 8700
  // gives "8 700" and 150000 gives "150 000".
  std::string plain = std::to_string(value), out;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (i > 0 && (plain.size() - i) % 3 == 0) out += ' ';  // as poppler reads it back
    out += plain[i];
  }
  return out;
}

// Each test gets a fresh service with its first owner logged in as admin_ on that owner's shop and
// two products created through that caller, so every sale below belongs to the owner's shop.
class InvoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The owner must exist before the login, and admin_ must exist before the products, since
    // create_product goes through it.
    owner_ = service_.create_first_owner();
    admin_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
    riz_ = create_product(service_, admin_, "Riz parfumé", "50", "1500", "1000");
    huile_ = create_product(service_, admin_, "Huile 1 L", "50", "2000", "1500");
  }

  // A cart line naming the product by id alone; surplus and remise are per-unit amounts, both zero
  // by default.
  static json line(std::int64_t id, std::int64_t prix, int quantite, std::int64_t surplus = 0,
                   std::int64_t remise = 0) {
    return cart_line({{"id", id}}, prix, quantite, surplus, remise);
  }

  static std::string today() { return utc_now("%Y-%m-%d"); }

  // Posts a cash sale dated today with a fixed client; extra is merged last, so any key it repeats
  // replaces the one set before. EXPECT rather than ASSERT lets a refused post go on, and the
  // returned id is then 0 when venteID is absent.
  std::int64_t record(const Caller& caller, const std::vector<json>& lines, std::int64_t total,
                      const json& extra = json::object()) {
    json body = cash_sale(lines, total, today());
    body.update({{"client_nom", "Fatou Ndiaye"},
                 {"client_numero", "77 123 45 67"},
                 {"adresse", "Sicap Liberté"}});
    body.update(extra);
    const auto done = service_.post("/api/ventes", body, caller);
    EXPECT_EQ(done.status, 201) << done.raw;
    return done.body.value("venteID", std::int64_t{0});
  }

  // A cash sale: 2 × (1500 + 100) + 3 × 2000 = 9200 gross, discount 2 × 50 + 3 × 100 + 100 =
  // 500, net 8700.
  std::int64_t cash_sale_with_discount() {
    // The surplus of 200 here is the riz line's 100 per unit taken twice, and 10000 received
    // against 8700 net is what gives 1300 change in the first test.
    return record(
        admin_, {line(riz_, 1500, 2, 100, 50), line(huile_, 2000, 3, 0, 100)}, 8700,
        {{"remise", 500}, {"surplus", 200}, {"moyen_paiement", "wave"}, {"montant_recu", 10000}});
  }

  // Sends its own HTTP request so the body stays raw bytes, read as PDF text or parsed as JSON by
  // the caller, and headers stay readable. The caller must carry a shop, since caller.shop is
  // dereferenced unchecked for X-Boutique-Id.
  HttpResponse pdf(const Caller& caller, const json& body) {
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
  std::int64_t riz_ = 0, huile_ = 0;
};

TEST_F(InvoiceTest, CashSaleWithDiscountGivesEveryInvoiceField) {
  // Gives the shop an address, phone, NIF and logo so those invoice fields have values to compare;
  // the RCCM is left unset and must come back null.
  service_.sql(
      "UPDATE boutiques SET adresse = 'Rue 10, Dakar', telephone = '33 800 00 00', "
      "nif = 'NIF-778899', logo = 'http://127.0.0.1:8001/storage/logo.png' WHERE id = " +
      std::to_string(owner_.boutique_id));
  const std::int64_t id = cash_sale_with_discount();
  // The invoice route answers a one-element array, not a bare object.
  const auto answer = service_.get("/api/facture/" + std::to_string(id), admin_);
  ASSERT_EQ(answer.status, 200) << answer.raw;
  ASSERT_TRUE(answer.body.is_array());
  ASSERT_EQ(answer.body.size(), 1u);
  const json& f = answer.body[0];

  const std::string date = f["dateFacture"];
  // Expected number is "FAC-", the invoice's four-digit year, then the sale id zero-padded to five
  // digits: sale 7 gives "FAC-YYYY-00007".
  char numero[32];
  std::snprintf(numero, sizeof numero, "FAC-%s-%05lld", date.substr(0, 4).c_str(),
                static_cast<long long>(id));
  EXPECT_EQ(f["numero"], numero);
  EXPECT_EQ(date.substr(0, 10), today());

  ASSERT_EQ(f["produitAchat"].size(), 2u);
  const json& riz = f["produitAchat"][0];
  EXPECT_EQ(riz["nomProduit"], "Riz parfumé");
  EXPECT_EQ(riz["quantite"], 2);
  // 1600 is the base 1500 plus the 100 surplus per unit; the line's surplus 200 and amount 3200
  // are both per-unit values times the quantity 2, and the 50 discount is not taken off.
  EXPECT_EQ(riz["prixUnitaire"], 1600);
  EXPECT_EQ(riz["prixBase"], 1500);
  EXPECT_EQ(riz["surplus"], 200);
  EXPECT_EQ(riz["montant"], 3200);
  // 3 × 2000 with its 100 discount also left out of the line amount.
  EXPECT_EQ(f["produitAchat"][1]["montant"], 6000);
  // The line amounts are gross: 3200 + 6000 = 9200, which must equal the net 8700 plus the 500
  // discount.
  std::int64_t lines_total = 0;
  for (const json& l : f["produitAchat"]) lines_total += l["montant"].get<std::int64_t>();
  EXPECT_EQ(lines_total,
            f["montant_total"].get<std::int64_t>() + f["montant_remis"].get<std::int64_t>());

  // monnaie_rendue 1300 is 10000 received minus the 8700 net; a cash sale fully paid shows nothing
  // advanced or owed.
  const json expected{{"nomClient", "Fatou Ndiaye"},
                      {"numeroClient", "77 123 45 67"},
                      {"adresseClient", "Sicap Liberté"},
                      {"montant_total", 8700},
                      {"montant_remis", 500},
                      {"surplus", 200},
                      {"montant_avance", 0},
                      {"montant_restant", 0},
                      {"moyen_paiement", "wave"},
                      {"statut", "payee"},
                      {"montant_recu", 10000},
                      {"monnaie_rendue", 1300},
                      {"nomCaissier", "Awa Diallo"},
                      {"nomBoutique", "Boutique Centre"},
                      {"adresseBoutique", "Rue 10, Dakar"},
                      {"telephoneBoutique", "33 800 00 00"},
                      {"logo", "http://127.0.0.1:8001/storage/logo.png"},
                      {"nifBoutique", "NIF-778899"},
                      {"rccmBoutique", nullptr},
                      {"couleurPrincipale", "#6b3afd"}};
  // Each key is streamed on failure so a mismatch names its field.
  for (const auto& [key, value] : expected.items()) EXPECT_EQ(f[key], value) << key;
  // These three fields are only required to be non-empty text; their wording is not pinned.
  for (const char* key : {"descriptionFacture", "couleurSecondaire", "footerFacture"}) {
    EXPECT_TRUE(f[key].is_string() && !f[key].get<std::string>().empty()) << key;
  }
}

TEST_F(InvoiceTest, CreditSaleShowsTheAdvanceAndWhatIsOwed) {
  // 4 × 1500 = 6000 owed, 1500 paid up front, so 6000 − 1500 = 4500 remains.
  const std::int64_t id = record(admin_, {line(riz_, 1500, 4)}, 6000,
                                 {{"type_paiement", "credit"},
                                  {"moyen_paiement", "credit"},
                                  {"montant_avance", 1500},
                                  {"montant_recu", 1500}});
  const auto answer = service_.get("/api/facture/" + std::to_string(id), admin_);
  ASSERT_EQ(answer.status, 200) << answer.raw;
  const json& f = answer.body[0];
  EXPECT_EQ(f["statut"], "credit");
  EXPECT_EQ(f["moyen_paiement"], "credit");
  EXPECT_EQ(f["montant_total"], 6000);
  EXPECT_EQ(f["montant_avance"], 1500);
  EXPECT_EQ(f["montant_restant"], 4500);
  EXPECT_EQ(f["montant_remis"], 0);

  // This request also names the caller's own shop in the body, which is accepted; the last test
  // shows another shop id there is refused with 403.
  const auto file =
      pdf(admin_, {{"type", "facture"}, {"id", id}, {"boutique_id", owner_.boutique_id}});
  ASSERT_EQ(file.status, 200) << file.body;
  const std::string text = pdf_text(file.body);
  EXPECT_NE(text.find("Statut : EN CRÉDIT (SOLDE DÛ)"), std::string::npos) << text;
  EXPECT_NE(text.find("Reste à Payer (Solde Dû)"), std::string::npos) << text;
  // grouped(4500) is "4 500", the form the extracted text shows.
  EXPECT_NE(text.find(grouped(4500) + " FCFA"), std::string::npos) << text;
}

TEST_F(InvoiceTest, PdfOfACashInvoiceIsAnA4DocumentNamedAfterItsNumber) {
  const std::int64_t id = cash_sale_with_discount();
  // The number is read from the JSON invoice so the PDF's file name and text are checked against
  // the same value.
  const std::string numero =
      service_.get("/api/facture/" + std::to_string(id), admin_).body[0]["numero"];
  const auto file = pdf(admin_, {{"type", "facture"}, {"id", id}});
  ASSERT_EQ(file.status, 200) << file.body;
  EXPECT_EQ(file.header("Content-Type"), "application/pdf");
  EXPECT_EQ(file.header("Content-Disposition"), "inline; filename=\"Facture_" + numero + ".pdf\"");
  // rfind at position 0 returning 0 means the body starts with the PDF signature.
  ASSERT_EQ(file.body.rfind("%PDF", 0), 0u);
  EXPECT_NE(pdf_info(file.body).find("(A4)"), std::string::npos);
  const std::string text = pdf_text(file.body);
  // The sale's "wave" payment method must come out in the PDF as "Wave Mobile Money", and the 8700
  // net as "8 700 FCFA".
  for (const std::string& expected :
       {"Numéro : " + numero, grouped(8700) + " FCFA", std::string("Statut : PAYÉ / SOLDÉ"),
        std::string("Riz parfumé"), std::string("Wave Mobile Money")}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n---\n" << text;
  }
}

TEST_F(InvoiceTest, ProformasOtherShopsAndUnknownIdsAreNotFound) {
  const std::int64_t proforma =
      record(admin_, {line(riz_, 1500, 1)}, 1500, {{"is_proforma", true}});
  // A positive id shows the proforma was recorded, so the 404 below comes from the invoice
  // refusing it rather than from a failed sale.
  ASSERT_GT(proforma, 0);

  service_.create_owner("autre@exemple.com", "motdepasse-2", "Boutique Ailleurs");
  // The new owner logs in without a shop; its shop is then found by name and paired with the same
  // token.
  const Caller other{service_.login("autre@exemple.com", "motdepasse-2"), std::nullopt};
  const std::int64_t other_shop =
      service_.sql_number("SELECT id FROM boutiques WHERE nom = 'Boutique Ailleurs'");
  const Caller other_admin{other.token, other_shop};
  const std::int64_t sucre = create_product(service_, other_admin, "Sucre", "10", "800", "600");
  const std::int64_t foreign = record(other_admin, {line(sucre, 800, 1)}, 800);
  ASSERT_GT(foreign, 0);

  // A proforma, another shop's sale, an unknown id, a non-numeric id and zero all answer 404 on
  // both the JSON and the PDF route, the other shop's sale included, just as an unknown id does.
  for (const std::string& id : std::vector<std::string>{
           std::to_string(proforma), std::to_string(foreign), "999999", "abc", "0"}) {
    const auto answer = service_.get("/api/facture/" + id, admin_);
    EXPECT_EQ(answer.status, 404) << id << " " << answer.raw;
    EXPECT_TRUE(answer.body["error"].is_string()) << answer.raw;
    EXPECT_EQ(answer.body["error"], answer.body["message"]);
    EXPECT_EQ(pdf(admin_, {{"type", "facture"}, {"id", id}}).status, 404) << id;
  }
  // The other shop's owner reads its own.
  EXPECT_EQ(service_.get("/api/facture/" + std::to_string(foreign), other_admin).status, 200);
}

TEST_F(InvoiceTest, EveryRoleOfTheShopReadsOutsidersAreRefused) {
  const std::int64_t id = cash_sale_with_discount();
  const std::string target = "/api/facture/" + std::to_string(id);
  // Each role gets its own user in the owner's shop; the login relies on create_user giving the
  // password "secret-123".
  for (const std::string role : {"admin1", "gestionnaire", "comptable", "vendeur"}) {
    service_.create_user(role + "@exemple.com", role, owner_.boutique_id);
    const Caller caller{service_.login(role + "@exemple.com", "secret-123"), owner_.boutique_id};
    EXPECT_EQ(service_.get(target, caller).status, 200) << role;
    EXPECT_EQ(pdf(caller, {{"type", "facture"}, {"id", id}}).status, 200) << role;
  }
  // Without a session, and a seller of another account naming this shop.
  EXPECT_EQ(service_.get(target, Caller{"", owner_.boutique_id}).status, 401);
  // No shop name is given here, so the new shop is found by the name 'Autre Compte' it receives.
  service_.create_owner("autre@exemple.com", "motdepasse-2");
  const std::int64_t other_shop =
      service_.sql_number("SELECT id FROM boutiques WHERE nom = 'Autre Compte'");
  service_.create_user("vendeur@ailleurs.com", "vendeur", other_shop);
  // A valid session of another account naming this shop gets 403, unlike the missing session just
  // above, which gets 401.
  const Caller outsider{service_.login("vendeur@ailleurs.com", "secret-123"), owner_.boutique_id};
  EXPECT_EQ(service_.get(target, outsider).status, 403);
  EXPECT_EQ(pdf(outsider, {{"type", "facture"}, {"id", id}}).status, 403);
}

TEST_F(InvoiceTest, DocumentTypesAndShopsTheRendererRefuses) {
  const std::int64_t id = cash_sale_with_discount();
  // Each case pairs a PDF request body with the status and exact message of its refusal: a foreign
  // shop by id or by boutique_id gives 403, a firm sale asked for as proforma gives 404, an
  // impossible period date, an unknown type or no type at all gives 422, and a facture with no id
  // gives 404.
  const struct {
    json body;
    int status;
    std::string message;
  } cases[] = {
      // The stock journal's id names the shop: another one is refused.
      {{{"type", "inventaire"}, {"id", owner_.boutique_id + 100}},
       403,
       "Accès refusé : cette boutique ne fait pas partie de votre compte."},
      // A firm sale has no proforma document.
      {{{"type", "proforma"}, {"id", id}}, 404, "Document introuvable."},
      {{{"type", "bilan"}, {"id", 0}, {"start_date", "2026-02-30"}},
       422,
       "La date de la période n'est pas valide."},
      {{{"type", "releve"}, {"id", id}}, 422, "Type de document inconnu."},
      {{{"id", id}}, 422, "Type de document inconnu."},
      {{{"type", "facture"}, {"id", id}, {"boutique_id", owner_.boutique_id + 100}},
       403,
       "Accès refusé : cette boutique ne fait pas partie de votre compte."},
      {{{"type", "facture"}}, 404, "Facture introuvable."},
  };
  for (const auto& c : cases) {
    const auto answer = pdf(admin_, c.body);
    EXPECT_EQ(answer.status, c.status) << c.body.dump() << " " << answer.body;
    // The third argument set to false turns parse exceptions off, so a non-JSON answer does not
    // throw at the parse itself.
    const json body = json::parse(answer.body, nullptr, false);
    EXPECT_EQ(body.value("message", ""), c.message) << c.body.dump();
  }
}

}  // namespace
}  // namespace tobaro::testing
