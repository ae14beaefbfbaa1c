// Shops administration against the real service: creating a shop (alone or with its manager),
// editing what its documents print, blocking, deleting, its figures and the network report,
// and who may do each.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "support/catalogue_calls.hpp"
#include "support/pdf_text.hpp"
#include "support/sale_records.hpp"

namespace tobaro::testing {
namespace {

// Exercises the shop routes of a running service, as the owner and as each staff role. It covers
// creating shops alone or with a manager, field validation, logo handling, edits reaching printed
// invoices, deletion and blocking with their guards, per-shop figures, the network report and the
// access matrix. ShopsAdminTest signs the first owner in with the first shop as current and keeps
// the id of the built-in default nature. Its helpers create shops through the form, sign staff in,
// look a shop up in a caller's list and record cash sales. Direct SQL prepares states the routes
// cannot reach and checks what the routes left behind.
constexpr std::size_t kTwoMo = 2 * 1024 * 1024;
const std::string kShopBlocked =
    "Votre boutique a été bloquée. Veuillez contacter l'administrateur.";

// Standard base64 with padding, as a browser's data addresses carry it.
std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters per started group of three bytes: 64 bytes give (64 + 2) / 3 × 4 = 88
  // characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return out;
}

// A picture's first bytes, padded with zeros to `size` bytes: only the content's signature
// tells the service what it is.
std::string picture(std::string_view signature, std::size_t size = 64) {
  std::string bytes(signature);
  // Never shortens: a signature longer than size is kept whole, and the 16-byte kWebp padded to
  // the default becomes 64 bytes.
  bytes.resize(std::max(size, bytes.size()), '\0');
  return bytes;
}

// Leading bytes of the three accepted kinds, PNG, JPEG and WebP, and of GIF, which the service
// refuses.
const std::string kPng("\x89PNG\r\n\x1a\n", 8);
const std::string kJpeg("\xff\xd8\xff\xe0", 4);
const std::string kWebp = std::string("RIFF\x24\0\0\0WEBPVP8 ", 16);
const std::string kGif = "GIF89a";

std::string data_address(std::string_view type, std::string_view bytes) {
  return "data:" + std::string(type) + ";base64," + base64(bytes);
}

// Repeats whole text units: repeat("é", 500) is 500 characters but 1,000 bytes of UTF-8, and the
// length limits below accept it, so they count characters.
std::string repeat(std::string_view unit, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// Every field the shop form sends, filled as an owner would.
json shop_form(const std::string& nom, std::int64_t nature_id) {
  // The empty logo means no logo; tests override single fields by update or assignment.
  return {{"nom", nom},
          {"adresse", "Avenue Lamine Guèye, Dakar"},
          {"telephone", "77 600 11 22"},
          {"email", "contact@boutique-sud.sn"},
          {"logo", ""},
          {"nature_id", nature_id},
          {"format_facture", "80mm"},
          {"devise", "FCFA"},
          {"couleur_principale", "#0284c7"},
          {"couleur_secondaire", "#f59e0b"},
          {"description_facture", "Alimentation générale"},
          {"description_bordereau", "BORDEREAU COMMERCIAL"},
          {"description_recu", "REÇU DE PAIEMENT"},
          {"footer_facture", "Merci et à bientôt"},
          {"footer_bordereau", "Ce document est la propriété de l'établissement."},
          {"footer_recu", "Merci pour votre confiance."}};
}

class ShopsAdminTest : public ::testing::Test {
 protected:
  // Every test starts in a fresh service with the owner signed in and the first shop as current.
  void SetUp() override {
    owner_ = service_.create_first_owner();
    admin_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
    // The id of the built-in nature whose slug is default; every form below sends it.
    default_nature_ =
        service_.sql_number("SELECT id FROM natures WHERE slug = 'default' AND is_builtin = 1");
  }

  std::string id(std::int64_t value) { return std::to_string(value); }

  // Deleted shops keep their rows with deleted_at set, so only rows without it count.
  std::int64_t live_shops() {
    return service_.sql_number("SELECT COUNT(*) FROM boutiques WHERE deleted_at IS NULL");
  }

  // Creates a shop through the form and fails the test unless 201.
  std::int64_t create(const std::string& nom, json extra = json::object()) {
    json form = shop_form(nom, default_nature_);
    // Keys in extra replace the form's.
    form.update(extra);
    const auto answer = service_.post("/api/boutiques", form, admin_);
    EXPECT_EQ(answer.status, 201) << answer.raw;
    // Returns 0 when the answer has no shop id; the status check has already failed the test by
    // then.
    return answer.body["boutique"].value("id", std::int64_t{0});
  }

  // A member of staff of `shop`, signed in.
  Caller staff(const std::string& email, const std::string& role, std::int64_t shop) {
    // create_user gets no password here, so signing in with secret-123 relies on that being its
    // default.
    service_.create_user(email, role, shop);
    return Caller{service_.login(email, "secret-123"), shop};
  }

  bool listed(const Caller& caller, std::int64_t shop) {
    const auto list = service_.get("/api/boutiques", caller);
    for (const json& s : list.body) {
      // Compares ids only, over whatever the caller's list returns.
      if (s["id"] == shop) return true;
    }
    return false;
  }

  std::int64_t sell(const Caller& caller, const std::vector<std::pair<std::int64_t, int>>& lines,
                    std::int64_t unit_price, const json& extra = json::object()) {
    json cart = json::array();
    std::int64_t total = 0;
    for (const auto& [product, quantity] : lines) {
      // Every line sells at the same unit price, so the total is the sum of price × quantity; 2 ×
      // 1500 gives 3000.
      cart.push_back(cart_line({{"id", product}}, unit_price, quantity));
      total += unit_price * quantity;
    }
    // A cash sale dated today in UTC; extra can turn it into a credit sale by overriding the
    // payment fields.
    json body = cash_sale(cart, total, utc_now("%Y-%m-%d"));
    body.update(extra);
    const auto done = service_.post("/api/ventes", body, caller);
    EXPECT_EQ(done.status, 201) << done.raw;
    // The new sale's id, or 0 if the answer lacks it.
    return done.body.value("venteID", std::int64_t{0});
  }

  TestService service_;
  Owner owner_;
  Caller admin_;
  std::int64_t default_nature_ = 0;
};

TEST_F(ShopsAdminTest, NewShopComesWithItsGeneralCategoryAndCurrentFiscalYear) {
  // No current shop is sent, so creating a shop does not need one.
  const auto answer = service_.post("/api/boutiques", shop_form("Boutique Sud", default_nature_),
                                    Caller{admin_.token, std::nullopt});
  ASSERT_EQ(answer.status, 201) << answer.raw;
  EXPECT_EQ(answer.body["message"], "Boutique ajoutée avec succès");
  const json& shop = answer.body["boutique"];
  const std::int64_t shop_id = shop["id"];
  const json form = shop_form("Boutique Sud", default_nature_);
  // Every field sent comes back unchanged in the created shop.
  for (const auto& [key, value] : form.items()) {
    EXPECT_EQ(shop[key], value) << key;
  }
  EXPECT_EQ(shop["nature"]["slug"], "default");
  EXPECT_EQ(shop["is_active"], true);

  // Selecting the new shop shows it was seeded with one category, Général, and a fiscal year for
  // the current UTC year.
  const Caller in_shop{admin_.token, shop_id};
  const auto categories = service_.get("/api/categories", in_shop);
  ASSERT_EQ(categories.status, 200) << categories.raw;
  ASSERT_EQ(categories.body.size(), 1u);
  EXPECT_EQ(categories.body[0]["nom"], "Général");
  const auto years = service_.get("/api/anneeVente", in_shop);
  ASSERT_EQ(years.status, 200) << years.raw;
  ASSERT_EQ(years.body.size(), 1u);
  EXPECT_EQ(years.body[0]["annee"], std::stoi(utc_now("%Y")));
  EXPECT_TRUE(listed(admin_, shop_id));

  // What the form leaves out takes the printed defaults.
  const auto bare =
      service_.post("/api/boutiques", {{"nom", "Dépôt"}, {"nature_id", default_nature_}}, admin_);
  // Only the name and nature were sent, so the rest takes the defaults listed next; the empty logo
  // and e-mail mean none.
  ASSERT_EQ(bare.status, 201) << bare.raw;
  const json expected{
      {"format_facture", "A4"},
      {"devise", "FCFA"},
      {"couleur_principale", "#6b3afd"},
      {"couleur_secondaire", "#10b981"},
      {"description_facture", "Commerce Général & Vente au détail"},
      {"description_bordereau", "BORDEREAU COMMERCIAL"},
      {"description_recu", "REÇU DE PAIEMENT"},
      {"footer_facture", "Aucun échange ne sera accepté sans ce ticket de caisse original."},
      {"footer_bordereau",
       "Ce document est la propriété de l'établissement jusqu'au règlement "
       "intégral."},
      {"footer_recu", "Merci pour votre confiance. Ce reçu fait foi de paiement."},
      {"logo", ""},
      {"email", ""}};
  for (const auto& [key, value] : expected.items())
    EXPECT_EQ(bare.body["boutique"][key], value) << key;
}

TEST_F(ShopsAdminTest, ShopWithManagerLetsTheManagerSignInToThatShopOnly) {
  // One call makes the shop, its category and fiscal year, and a manager with no permissions; that
  // manager then sees only this shop.
  const json body{{"boutique", shop_form("Boutique Nord", default_nature_)},
                  {"manager",
                   {{"name", "Mariam Traoré"},
                    {"email", " Mariam.Traore@Exemple.com "},
                    {"password", "gerant1"},
                    {"telephone", "77 600 11 22"}}}};
  const auto answer = service_.post("/api/boutiques/store-with-manager", body, admin_);
  ASSERT_EQ(answer.status, 201) << answer.raw;
  EXPECT_EQ(answer.body["message"], "Boutique et Gérant créés avec succès");
  const std::int64_t shop_id = answer.body["boutique"]["id"];
  // The shop's contact is the manager's address as typed; the login is its normal form.
  EXPECT_EQ(answer.body["boutique"]["email"], "Mariam.Traore@Exemple.com");
  EXPECT_EQ(
      service_.sql_number("SELECT COUNT(*) FROM categories WHERE boutique_id = " + id(shop_id)), 1);
  EXPECT_EQ(
      service_.sql_number("SELECT COUNT(*) FROM annees_vente WHERE boutique_id = " + id(shop_id)),
      1);
  // The stored login is trimmed and lower-cased, the role is gestionnaire, and the four permission
  // flags sum to zero.
  EXPECT_EQ(service_.sql_number(
                "SELECT COUNT(*) FROM users WHERE email = 'mariam.traore@exemple.com' AND "
                "role = 'gestionnaire' AND is_active = 1 AND telephone = '77 600 11 22' AND "
                "can_reappro + can_change_prices + can_view_ca + can_view_margins = 0 AND "
                "boutique_id = " +
                id(shop_id)),
            1);

  const Caller manager{service_.login("mariam.traore@exemple.com", "gerant1"), std::nullopt};
  const auto shops = service_.get("/api/boutiques", manager);
  ASSERT_EQ(shops.status, 200) << shops.raw;
  ASSERT_EQ(shops.body.size(), 1u);
  EXPECT_EQ(shops.body[0]["id"], shop_id);
  // A manager asking for the owner's shop is refused; with no header, the manager's own shop
  // applies.
  EXPECT_EQ(service_.get("/api/categories", Caller{manager.token, owner_.boutique_id}).status, 403);
  EXPECT_EQ(service_.get("/api/categories", manager).status, 200);
}

TEST_F(ShopsAdminTest, RefusedManagerLeavesNoShopBehind) {
  // After every refused case, the shop and user counts must be back where they were, so no shop
  // survives its manager's failure.
  const std::int64_t shops_before = service_.sql_number("SELECT COUNT(*) FROM boutiques");
  const std::int64_t users_before = service_.sql_number("SELECT COUNT(*) FROM users");
  struct Case {
    std::string name;
    json manager;
    json boutique;
    std::vector<std::string> fields;
  };
  const json good_manager{
      {"name", "Ibrahim Sow"}, {"email", "ibrahim@exemple.com"}, {"password", "gerant1"}};
  // Errors are keyed by part and field, as in manager.email. The owner's e-mail in other capitals
  // counts as taken, five characters is too short a password, errors from both parts come back
  // together, and a number given as a colour is refused by type.
  const std::vector<Case> cases{
      {"e-mail of the owner in other case",
       {{"name", "Ibrahim Sow"}, {"email", "PROPRIETAIRE@exemple.com"}, {"password", "gerant1"}},
       shop_form("Boutique Est", default_nature_),
       {"manager.email"}},
      {"short password",
       {{"name", "Ibrahim Sow"}, {"email", "ibrahim@exemple.com"}, {"password", "12345"}},
       shop_form("Boutique Est", default_nature_),
       {"manager.password"}},
      {"bad shop and bad manager together",
       {{"name", ""}, {"email", "ibrahim@exemple.com"}, {"password", "gerant1"}},
       shop_form("B", 99999),
       {"boutique.nom", "boutique.nature_id", "manager.name"}},
      {"shop colour of the wrong type",
       good_manager,
       [&] {
         json form = shop_form("Boutique Est", default_nature_);
         form["couleur_principale"] = 12;
         return form;
       }(),
       {"boutique.couleur_principale"}},
  };
  for (const Case& c : cases) {
    const auto answer = service_.post("/api/boutiques/store-with-manager",
                                      {{"boutique", c.boutique}, {"manager", c.manager}}, admin_);
    EXPECT_EQ(answer.status, 422) << c.name << ": " << answer.raw;
    for (const std::string& field : c.fields) {
      EXPECT_TRUE(answer.body["errors"].contains(field)) << c.name << ": " << answer.raw;
    }
  }
  // A boutique part that is not an object, with no manager at all, is still a 422.
  EXPECT_EQ(service_.post("/api/boutiques/store-with-manager", {{"boutique", "x"}}, admin_).status,
            422);
  EXPECT_EQ(service_.sql_number("SELECT COUNT(*) FROM boutiques"), shops_before);
  EXPECT_EQ(service_.sql_number("SELECT COUNT(*) FROM users"), users_before);
}

TEST_F(ShopsAdminTest, ShopFieldsAreCheckedOneByOne) {
  // A nature of the account that is then deactivated exists but is not active, so choosing it is
  // refused like an unknown id.
  const std::int64_t owned_nature =
      service_
          .post("/api/natures", {{"name", "Cordonnerie"}, {"config", {{"units", {"paire"}}}}},
                admin_)
          .body["nature"]["id"];
  ASSERT_EQ(
      service_
          .request("PUT", "/api/natures/" + id(owned_nature), admin_, json{{"is_active", false}})
          .status,
      200);
  const std::string png = data_address("image/png", picture(kPng));
  // kTwoMo bytes is the largest accepted logo; one more byte is refused for size, not for type.
  const std::string exactly_two_mo = data_address("image/png", picture(kPng, kTwoMo));
  const std::string one_byte_more = data_address("image/png", picture(kPng, kTwoMo + 1));
  const std::string svg =
      data_address("image/svg+xml", "<svg xmlns='http://www.w3.org/2000/svg'><script/></svg>");

  struct Case {
    std::string field;
    json value;
    std::string refusal;  // empty: accepted
  };
  const std::string bad_colour =
      "La couleur principale doit être un code couleur (#rgb ou #rrggbb).";
  const std::string not_picture = "Le logo doit être une image PNG, JPEG ou WebP.";
  // Names are trimmed before the two-character minimum. nature_id may come as a string, an empty
  // e-mail is allowed, and the print format is case-sensitive. Colours take #rgb or #rrggbb in any
  // letter case. The logo's bytes, not its declared type, decide, and they must be base64. Text
  // limits count characters.
  const std::vector<Case> cases{
      {"nom", "  A  ", "Le nom de la boutique doit contenir au moins 2 caractères."},
      {"nom", "", "Le nom de la boutique doit contenir au moins 2 caractères."},
      {"nom", " Éa ", ""},
      {"nature_id", 99999, "La nature choisie n'existe pas ou n'est pas active."},
      {"nature_id", owned_nature, "La nature choisie n'existe pas ou n'est pas active."},
      {"nature_id", std::to_string(default_nature_), ""},
      {"email", "pas-une-adresse", "L'adresse email de la boutique n'est pas valide."},
      {"email", "", ""},
      {"format_facture", "A3", "Le format d'impression doit être 80mm, A4 ou A5."},
      {"format_facture", "a4", "Le format d'impression doit être 80mm, A4 ou A5."},
      {"format_facture", "A5", ""},
      {"couleur_principale", "#12345", bad_colour},
      {"couleur_principale", "bleu", bad_colour},
      {"couleur_principale", "#ggg", bad_colour},
      {"couleur_principale", "#AbC", ""},
      {"couleur_secondaire", "10b981",
       "La couleur secondaire doit être un code couleur (#rgb ou #rrggbb)."},
      {"logo", png, ""},
      {"logo", data_address("image/jpeg", picture(kJpeg)), ""},
      {"logo", data_address("image/webp", picture(kWebp)), ""},
      {"logo", exactly_two_mo, ""},
      {"logo", one_byte_more, "L'image du logo ne doit pas dépasser 2 Mo."},
      {"logo", svg, not_picture},
      {"logo", data_address("image/png", picture(kGif)), not_picture},
      {"logo", "data:image/png;base64,@@pas du base64@@", not_picture},
      {"logo", "data:image/png," + base64(picture(kPng)), not_picture},
      {"logo", "https://exemple.com/logo.png", not_picture},
      {"description_facture", repeat("é", 500), ""},
      {"description_facture", repeat("é", 501),
       "Le slogan de l'en-tête ne doit pas dépasser 500 caractères."},
      {"footer_facture", repeat("x", 501),
       "La mention de bas de page ne doit pas dépasser 500 caractères."},
      {"footer_recu", repeat("x", 500), ""},
  };
  // Each case changes one field of a valid form. Accepted cases add one live shop; refused ones
  // add none and carry exactly the listed text under that field.
  for (const Case& c : cases) {
    // Labels keep 60 characters and answers 300, since a logo value runs to megabytes.
    const std::string label = c.field + " = " + c.value.dump().substr(0, 60);
    json form = shop_form("Boutique Test", default_nature_);
    form[c.field] = c.value;
    const std::int64_t before = live_shops();
    const auto answer = service_.post("/api/boutiques", form, admin_);
    if (c.refusal.empty()) {
      EXPECT_EQ(answer.status, 201) << label << ": " << answer.raw.substr(0, 300);
      EXPECT_EQ(live_shops(), before + 1) << label;
    } else {
      EXPECT_EQ(answer.status, 422) << label << ": " << answer.raw.substr(0, 300);
      EXPECT_EQ(answer.body["errors"][c.field], json::array({c.refusal})) << label;
      EXPECT_EQ(answer.body["message"], "Données invalides") << label;
      EXPECT_EQ(live_shops(), before) << label;
    }
  }

  // An edit is held to the same rules, and a refused one changes nothing.
  const std::int64_t shop = create("Boutique Ouest");
  // An edit with a valid name but an SVG logo is refused whole, and the name stays as created.
  const auto refused = service_.request("PUT", "/api/boutiques/" + id(shop), admin_,
                                        json{{"nom", "Nouveau nom"}, {"logo", svg}});
  EXPECT_EQ(refused.status, 422) << refused.raw;
  EXPECT_EQ(service_.get("/api/boutiques/" + id(shop), admin_).body["nom"], "Boutique Ouest");
}

TEST_F(ShopsAdminTest, LogoIsStoredUnderTheTypeItsContentHas) {
  const std::string png_bytes = picture(kPng);
  // JPEG is declared but PNG bytes are sent, so the stored address must say PNG.
  const std::int64_t shop =
      create("Boutique Logo", {{"logo", data_address("image/jpeg", png_bytes)}});
  EXPECT_EQ(service_.get("/api/boutiques/" + id(shop), admin_).body["logo"],
            "data:image/png;base64," + base64(png_bytes));
}

TEST_F(ShopsAdminTest, EditedShopPrintsItsNewIdentityOnInvoices) {
  const std::int64_t product = create_product(service_, admin_, "Riz parfumé", "50", "1500");
  // The sale is made before the edit, yet its invoice and its PDF show the shop's new identity, so
  // documents read the shop when they are produced.
  const std::int64_t sale = sell(admin_, {{product, 2}}, 1500);
  const std::string logo = data_address("image/png", picture(kPng));

  json form = shop_form("Boutique Rénovée", default_nature_);
  form.update({{"adresse", "Rue 12, Thiès"},
               {"telephone", "33 951 00 00"},
               {"logo", logo},
               {"couleur_principale", "#e11d48"},
               {"couleur_secondaire", "#0f172a"},
               {"description_facture", "Le meilleur du quartier"},
               {"footer_facture", "Garantie 7 jours sur présentation du ticket"}});
  const auto answer =
      service_.request("PUT", "/api/boutiques/" + id(owner_.boutique_id), admin_, form);
  ASSERT_EQ(answer.status, 200) << answer.raw;
  EXPECT_EQ(answer.body["message"], "Boutique mise à jour avec succès");
  EXPECT_EQ(answer.body["boutique"]["nom"], "Boutique Rénovée");

  const auto invoice = service_.get("/api/facture/" + id(sale), admin_);
  ASSERT_EQ(invoice.status, 200) << invoice.raw;
  const json expected{{"nomBoutique", "Boutique Rénovée"},
                      {"adresseBoutique", "Rue 12, Thiès"},
                      {"telephoneBoutique", "33 951 00 00"},
                      {"logo", logo},
                      {"couleurPrincipale", "#e11d48"},
                      {"couleurSecondaire", "#0f172a"},
                      {"descriptionFacture", "Le meilleur du quartier"},
                      {"footerFacture", "Garantie 7 jours sur présentation du ticket"}};
  for (const auto& [key, value] : expected.items()) {
    EXPECT_EQ(invoice.body[0][key], value) << key;
  }

  HttpClient client(service_.port());
  // A direct client, so the body comes back as raw PDF bytes for pdf_text.
  const auto file = client.request("POST", "/api/pdf/generate",
                                   {{"Authorization", "Bearer " + admin_.token},
                                    {"X-Boutique-Id", id(owner_.boutique_id)},
                                    {"Content-Type", "application/json"}},
                                   json{{"type", "facture"}, {"id", sale}}.dump());
  ASSERT_EQ(file.status, 200) << file.body;
  const std::string text = pdf_text(file.body);
  for (const std::string expected_text :
       {"Boutique Rénovée", "Rue 12, Thiès", "Tél : 33 951 00 00"}) {
    EXPECT_NE(text.find(expected_text), std::string::npos) << expected_text << "\n" << text;
  }
  // The old name must not appear anywhere in the document's text.
  EXPECT_EQ(text.find("Boutique Centre"), std::string::npos) << text;

  // An edit that sends one field leaves the others as they were.
  const auto renamed = service_.request("PUT", "/api/boutiques/" + id(owner_.boutique_id), admin_,
                                        json{{"nom", "Boutique Centre"}});
  // Renaming back to the old name leaves the edited footer and logo in place.
  ASSERT_EQ(renamed.status, 200) << renamed.raw;
  EXPECT_EQ(renamed.body["boutique"]["footer_facture"],
            "Garantie 7 jours sur présentation du ticket");
  EXPECT_EQ(renamed.body["boutique"]["logo"], logo);
}

TEST_F(ShopsAdminTest, DeletingAShopFollowsTheAccountsRules) {
  // The owner may delete a shop only when it is not the current one, has no unsettled credit sale
  // and is not the last active shop; deletion hides the shop but keeps its row.
  const std::int64_t centre = owner_.boutique_id;
  const std::int64_t annexe = create("Annexe");
  const std::int64_t depot = create("Dépôt");
  const std::int64_t credit_shop = create("Boutique Crédit");
  const Caller cashier = staff("caissier.annexe@exemple.com", "vendeur", annexe);
  const Caller admin1 = staff("admin1@exemple.com", "admin1", centre);
  ASSERT_EQ(service_.get("/api/categories", cashier).status, 200);

  // Money a customer still owes keeps its shop.
  const Caller in_credit_shop{admin_.token, credit_shop};
  const std::int64_t product =
      create_product(service_, in_credit_shop, "Sac de ciment", "20", "5000");
  // A credit sale of 2 × 5000 = 10,000 with 2,000 paid leaves money owed, which blocks the
  // deletion.
  sell(in_credit_shop, {{product, 2}}, 5000,
       {{"type_paiement", "credit"},
        {"moyen_paiement", "credit"},
        {"client_nom", "Fatou Ndiaye"},
        {"montant_avance", 2000},
        {"montant_recu", 2000}});

  const auto del = [&](std::int64_t shop, std::optional<std::int64_t> current,
                       const std::string& token) {
    return service_.request("DELETE", "/api/boutiques/" + id(shop), Caller{token, current});
  };
  struct Case {
    std::string name;
    std::int64_t shop;
    std::optional<std::int64_t> current;
    int status;
    std::string message;
  };
  // Order matters: annexe is deleted once and then asked again for the 404, and depot shows that
  // no current shop is needed.
  const std::vector<Case> cases{
      {"the shop in use", centre, centre, 422,
       "Impossible de supprimer la boutique en cours d'utilisation. Sélectionnez d'abord une "
       "autre boutique."},
      {"open credits", credit_shop, centre, 422,
       "Impossible de supprimer une boutique dont des ventes à crédit ne sont pas soldées."},
      {"another shop", annexe, centre, 200, "Boutique supprimée avec succès"},
      {"a deleted shop", annexe, centre, 404, "Boutique introuvable."},
      {"without a current shop", depot, std::nullopt, 200, "Boutique supprimée avec succès"},
  };
  for (const Case& c : cases) {
    const auto answer = del(c.shop, c.current, admin_.token);
    EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.raw;
    EXPECT_EQ(answer.message(), c.message) << c.name;
  }

  // The deleted shop is gone from every list and closed to its staff.
  EXPECT_FALSE(listed(admin_, annexe));
  EXPECT_EQ(service_.get("/api/boutiques/" + id(annexe), admin_).status, 404);
  for (const json& row : service_.get("/api/boutiques-reports", admin_).body) {
    EXPECT_NE(row["id"], annexe);
  }
  // Both the owner selecting the deleted shop and its own cashier are now refused.
  EXPECT_EQ(service_.get("/api/categories", Caller{admin_.token, annexe}).status, 403);
  const auto refused = service_.get("/api/categories", cashier);
  EXPECT_EQ(refused.status, 403) << refused.raw;
  // Its records stay for the books.
  EXPECT_EQ(service_.sql_number("SELECT COUNT(*) FROM boutiques WHERE id = " + id(annexe)), 1);

  // Only the owner deletes; the last open shop stays.
  EXPECT_EQ(del(credit_shop, std::nullopt, admin1.token).status, 403);
  // Settling the credit sales by SQL lifts the only obstacle for that shop.
  service_.sql("UPDATE ventes SET montant_restant = 0, statut = 'payee' WHERE boutique_id = " +
               id(credit_shop));
  EXPECT_EQ(del(credit_shop, centre, admin_.token).status, 200);
  // With annexe, depot and the credit shop gone, centre is the last active shop.
  const auto last = del(centre, std::nullopt, admin_.token);
  EXPECT_EQ(last.status, 422) << last.raw;
  EXPECT_EQ(last.message(), "Impossible de supprimer la dernière boutique active du compte.");
  // A blocked shop does not count as one to go on working in.
  const std::int64_t blocked = create("Boutique Fermée");
  service_.sql("UPDATE boutiques SET is_active = 0 WHERE id = " + id(blocked));
  // The new shop is blocked, so centre is still the last active one, yet the blocked shop itself
  // may be deleted.
  EXPECT_EQ(del(centre, std::nullopt, admin_.token).status, 422);
  EXPECT_EQ(del(blocked, centre, admin_.token).status, 200);
  EXPECT_EQ(live_shops(), 1);
}

TEST_F(ShopsAdminTest, BlockingAShopStopsItsCashierUntilItReopens) {
  // The same toggle route blocks and then reopens a shop; neither the shop in use nor the last
  // active one can be blocked.
  const std::int64_t annexe = create("Annexe");
  const Caller cashier = staff("caissier@exemple.com", "vendeur", annexe);
  const auto toggle = [&](std::int64_t shop, std::optional<std::int64_t> current) {
    return service_.request("POST", "/api/boutiques/" + id(shop) + "/toggle-status",
                            Caller{admin_.token, current}, json::object());
  };
  ASSERT_EQ(service_.get("/api/categories", cashier).status, 200);

  const auto blocked = toggle(annexe, owner_.boutique_id);
  ASSERT_EQ(blocked.status, 200) << blocked.raw;
  EXPECT_EQ(blocked.message(), "Boutique bloquée avec succès");
  EXPECT_EQ(blocked.body["boutique"]["is_active"], false);
  const auto stopped = service_.get("/api/categories", cashier);
  EXPECT_EQ(stopped.status, 403);
  EXPECT_EQ(stopped.body["error"], kShopBlocked);
  const auto status = service_.get("/api/user/check-status", cashier);
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(status.body["boutique_active"], false);
  // The owner still sees it, to reopen it.
  EXPECT_TRUE(listed(admin_, annexe));

  const auto reopened = toggle(annexe, owner_.boutique_id);
  ASSERT_EQ(reopened.status, 200) << reopened.raw;
  EXPECT_EQ(reopened.message(), "Boutique débloquée avec succès");
  EXPECT_EQ(service_.get("/api/categories", cashier).status, 200);

  // The shop the owner works in, and the last open one, stay open.
  const auto current = toggle(annexe, annexe);
  EXPECT_EQ(current.status, 422);
  EXPECT_EQ(current.message(),
            "Impossible de bloquer la boutique en cours d'utilisation. Sélectionnez d'abord une "
            "autre boutique.");
  // Blocking annexe with no current shop succeeds and leaves centre as the only active shop.
  ASSERT_EQ(toggle(annexe, std::nullopt).status, 200);
  const auto last = toggle(owner_.boutique_id, std::nullopt);
  EXPECT_EQ(last.status, 422);
  EXPECT_EQ(last.message(), "Impossible de bloquer la dernière boutique active du compte.");
}

TEST_F(ShopsAdminTest, FiguresCountFirmSalesOfTheShopOnly) {
  // The stats count only firm sales of the chosen shop, and only its active staff.
  const std::int64_t annexe = create("Annexe Marché");
  const Caller centre = admin_;
  const Caller in_annexe{admin_.token, annexe};
  std::vector<std::int64_t> products;
  for (const char* nom : {"Riz", "Huile", "Sucre", "Lait", "Thé", "Savon"}) {
    products.push_back(create_product(service_, centre, nom, "1000", "1000"));
  }
  // Quantities 6, 5, 4, 3, 2, 1 of products 0..5 in two sales; a cancelled sale that would
  // have made "Savon" the best seller.
  sell(centre, {{products[0], 4}, {products[1], 5}, {products[2], 4}}, 1000);
  // A credit sale with nothing paid still counts in full: 13 units from the first sale and 8 from
  // this one, at 1000 each, make the 21000 expected.
  sell(centre, {{products[0], 2}, {products[3], 3}, {products[4], 2}, {products[5], 1}}, 1000,
       {{"type_paiement", "credit"},
        {"moyen_paiement", "credit"},
        {"client_nom", "Fatou Ndiaye"},
        {"montant_avance", 0},
        {"montant_recu", 0}});
  const std::int64_t cancelled = sell(centre, {{products[5], 50}}, 1000);
  // Marked cancelled afterwards; its 50 units of Savon would otherwise outsell everything.
  service_.sql("UPDATE ventes SET statut = 'annulee' WHERE id = " + id(cancelled));
  const std::int64_t annexe_product = create_product(service_, in_annexe, "Pain", "100", "250");
  sell(in_annexe, {{annexe_product, 4}}, 250);

  staff("vendeur1@exemple.com", "vendeur", owner_.boutique_id);
  staff("vendeur2@exemple.com", "comptable", owner_.boutique_id);
  staff("bloque@exemple.com", "vendeur", owner_.boutique_id);
  // Of the four staff, only the two active ones of this shop count; neither the blocked seller nor
  // the annexe seller does, and neither does the owner.
  service_.sql("UPDATE users SET is_active = 0 WHERE email = 'bloque@exemple.com'");
  staff("annexe@exemple.com", "vendeur", annexe);

  const auto answer = service_.get("/api/boutiques/" + id(owner_.boutique_id) + "/stats", admin_);
  ASSERT_EQ(answer.status, 200) << answer.raw;
  EXPECT_EQ(answer.body["boutique"],
            json({{"id", owner_.boutique_id}, {"nom", "Boutique Centre"}, {"adresse", ""}}));
  const json& stats = answer.body["stats"];
  EXPECT_EQ(stats["sales_count"], 2);
  EXPECT_EQ(stats["total_revenue"], 21000);
  EXPECT_EQ(stats["users_count"], 2);
  // Five entries, highest quantity first; Savon's single firm unit is left out.
  const json expected_top = json::array({
      {{"produit", {{"nom", "Riz"}}}, {"total_qty", 6}, {"total_amount", 6000}},
      {{"produit", {{"nom", "Huile"}}}, {"total_qty", 5}, {"total_amount", 5000}},
      {{"produit", {{"nom", "Sucre"}}}, {"total_qty", 4}, {"total_amount", 4000}},
      {{"produit", {{"nom", "Lait"}}}, {"total_qty", 3}, {"total_amount", 3000}},
      {{"produit", {{"nom", "Thé"}}}, {"total_qty", 2}, {"total_amount", 2000}},
  });
  EXPECT_EQ(stats["top_products"], expected_top);

  const auto report = service_.get("/api/boutiques-reports", admin_);
  ASSERT_EQ(report.status, 200) << report.raw;
  ASSERT_EQ(report.body.size(), 2u);
  const json& first = report.body[0];  // by name: "Annexe Marché", then "Boutique Centre"
  EXPECT_EQ(first["id"], annexe);
  EXPECT_EQ(first["nom"], "Annexe Marché");
  EXPECT_EQ(first["nature"]["name"], "Commerce Général");
  EXPECT_EQ(first["sales_count"], 1);
  // Four loaves at 250 each.
  EXPECT_EQ(first["revenue"], 1000);
  EXPECT_EQ(first["users_count"], 1);
  const json& second = report.body[1];
  EXPECT_EQ(second["id"], owner_.boutique_id);
  EXPECT_EQ(second["sales_count"], 2);
  EXPECT_EQ(second["revenue"], 21000);
  EXPECT_EQ(second["users_count"], 2);
}

TEST_F(ShopsAdminTest, WhoMayAdministerWhichShop) {
  // Every caller makes every call; each row gives the expected status and, where refused, the
  // exact error text.
  const std::int64_t centre = owner_.boutique_id;
  const std::int64_t annexe = create("Annexe");
  std::map<std::string, Caller> callers{{"admin", admin_}};
  for (const char* role : {"admin1", "gestionnaire", "comptable", "vendeur"}) {
    callers[role] = staff(std::string(role) + "@exemple.com", role, centre);
  }
  callers["admin1 annexe"] = staff("admin1.annexe@exemple.com", "admin1", annexe);
  // The owner of another account, with no current shop: only that account's shops are its own.
  service_.create_owner("autre@exemple.com", "motdepasse-2");
  callers["autre compte"] =
      Caller{service_.login("autre@exemple.com", "motdepasse-2"), std::nullopt};

  const std::string role_refused = "Accès refusé : Rôle insuffisant.";
  const std::string foreign = "Accès refusé : cette boutique ne fait pas partie de votre compte.";
  // Numbers the managers' e-mails so that each creation uses a fresh address.
  int managers = 0;
  struct Call {
    std::string name;
    std::function<ApiResponse(const Caller&)> send;
  };
  const auto put = [&](std::int64_t shop) {
    // shop is captured by value, so each returned lambda keeps its own id.
    return [&, shop](const Caller& c) {
      return service_.request("PUT", "/api/boutiques/" + id(shop), c,
                              json{{"adresse", "Rue modifiée"}});
    };
  };
  const auto stats = [&](std::int64_t shop) {
    return [&, shop](const Caller& c) {
      return service_.get("/api/boutiques/" + id(shop) + "/stats", c);
    };
  };
  const std::vector<Call> calls{
      {"edit centre", put(centre)},
      {"edit annexe", put(annexe)},
      {"stats centre", stats(centre)},
      {"stats annexe", stats(annexe)},
      {"create",
       [&](const Caller& c) {
         return service_.post("/api/boutiques", shop_form("Nouvelle", default_nature_), c);
       }},
      {"reports", [&](const Caller& c) { return service_.get("/api/boutiques-reports", c); }},
      {"block annexe",
       [&](const Caller& c) {
         return service_.request("POST", "/api/boutiques/" + id(annexe) + "/toggle-status", c,
                                 json::object());
       }},
      {"with manager",
       [&](const Caller& c) {
         const std::string email = "gerant" + std::to_string(++managers) + "@exemple.com";
         return service_.post(
             "/api/boutiques/store-with-manager",
             {{"boutique", shop_form("Avec Gérant", default_nature_)},
              {"manager", {{"name", "Gérant"}, {"email", email}, {"password", "secret1"}}}},
             c);
       }},
  };
  // Expected status and refusal per caller, in the order of `calls`.
  struct Row {
    std::string caller;
    std::vector<std::pair<int, std::string>> outcomes;
  };
  // An empty text means the error field is not checked.
  const std::pair<int, std::string> ok{200, ""}, created{201, ""}, role{403, role_refused},
      other{403, foreign}, unknown{404, "Boutique introuvable."};
  // admin1 manages only its own shop and may not create, report, block or add managers, and the
  // other staff roles are refused everything. Another account's owner gets 404 for shops outside
  // its account but may create shops and read its own report.
  const std::vector<Row> rows{
      // The non-owners first: their calls must change nothing the owner's then rely on.
      {"admin1", {ok, other, ok, other, role, role, role, role}},
      {"admin1 annexe", {other, ok, other, ok, role, role, role, role}},
      {"gestionnaire", {role, role, role, role, role, role, role, role}},
      {"comptable", {role, role, role, role, role, role, role, role}},
      {"vendeur", {role, role, role, role, role, role, role, role}},
      {"autre compte", {unknown, unknown, unknown, unknown, created, ok, unknown, created}},
      {"admin", {ok, ok, ok, ok, created, ok, ok, created}},
  };
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < calls.size(); ++i) {
      // at throws if a row names a caller that was never set up.
      const auto answer = calls[i].send(callers.at(row.caller));
      const auto& [status, error] = row.outcomes[i];
      EXPECT_EQ(answer.status, status)
          << row.caller << " / " << calls[i].name << ": " << answer.raw;
      if (!error.empty()) {
        EXPECT_EQ(answer.body["error"], error) << row.caller << " / " << calls[i].name;
      }
    }
  }
}

}  // namespace
}  // namespace tobaro::testing
