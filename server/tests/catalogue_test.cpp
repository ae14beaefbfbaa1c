// Categories and products against the real service: each call's success, its refusals and
// their French texts, the movement behind every stock change, costs and prices by permission.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "support/catalogue_calls.hpp"
#include "support/sale_records.hpp"

namespace tobaro::testing {
namespace {

// Each test gets its own service with a first owner signed in. A Caller pairs a token with the
// shop it acts on, so the owner's token with another shop id acts in that shop.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = service_.create_first_owner();
    admin_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
  }

  // A member of staff of the first shop, signed in.
  Caller staff(const std::string& role, const std::vector<std::string>& permissions = {}) {
    // The counter makes every email unique, so one test can create several staff of the same role,
    // as the price and margin tests do.
    const std::string email = role + std::to_string(++staff_count_) + "@exemple.com";
    service_.create_user(email, role, owner_.boutique_id, "secret-123", permissions);
    return Caller{service_.login(email, "secret-123"), owner_.boutique_id};
  }

  std::int64_t create_category(const std::string& nom, const Caller& caller) {
    const auto created = service_.post("/api/categories", {{"nom", nom}}, caller);
    EXPECT_EQ(created.status, 201) << created.raw;
    return created.body["id"].get<std::int64_t>();
  }

  // Reads the id of the shop's category flagged is_general straight from the database; the
  // refusals and the category fallbacks below are checked against it.
  std::int64_t general_category(std::int64_t shop) {
    return service_.sql_number("SELECT id FROM categories WHERE is_general = 1 AND boutique_id = " +
                               std::to_string(shop));
  }

  // The editProd sheet carries the product and its stock movements under "inventaires", newest
  // first. The movement checks below index from the front for that reason.
  json sheet(std::int64_t id, const Caller& caller) {
    const auto answer = service_.get("/api/produits/editProd/" + std::to_string(id), caller);
    EXPECT_EQ(answer.status, 200) << answer.raw;
    return answer.body;
  }

  TestService service_;
  Owner owner_;
  Caller admin_;
  int staff_count_ = 0;
};

TEST_F(CatalogueTest, CategoriesAreListedCreatedRenamedAndDeleted) {
  // A new shop starts with the single "Général" category.
  auto list = service_.get("/api/categories", admin_);
  ASSERT_EQ(list.status, 200);
  ASSERT_EQ(list.body.size(), 1u);
  EXPECT_EQ(list.body[0]["nom"], "Général");

  // Blank id, shop and timestamp fields, as a form may send them, do not stop the creation: the
  // shop comes from the caller and deleted_at stays null.
  const auto created = service_.post("/api/categories",
                                     {{"id", ""},
                                      {"nom", " Boissons "},
                                      {"description", "Jus et sodas"},
                                      {"boutique_id", ""},
                                      {"created_at", ""},
                                      {"updated_at", ""},
                                      {"deleted_at", ""}},
                                     admin_);
  ASSERT_EQ(created.status, 201) << created.raw;
  EXPECT_EQ(created.message(), "Catégorie créée avec succès");
  // The new record is given at the top level of the answer and again under "categorie".
  const std::int64_t id = created.body["id"];
  EXPECT_EQ(created.body["categorie"]["id"], id);
  // The outer spaces of " Boissons " are trimmed.
  EXPECT_EQ(created.body["nom"], "Boissons");
  EXPECT_EQ(created.body["boutique_id"], owner_.boutique_id);
  EXPECT_TRUE(created.body["deleted_at"].is_null());

  // Names are compared without case, so "BOISSONS" collides with "Boissons".
  const auto duplicate = service_.post("/api/categories", {{"nom", "BOISSONS"}}, admin_);
  EXPECT_EQ(duplicate.status, 422);
  EXPECT_EQ(duplicate.body["errors"]["nom"][0], "Une catégorie portant ce nom existe déjà.");

  const std::string path = "/api/categories/" + std::to_string(id);
  const auto renamed =
      service_.request("PUT", path, admin_, json{{"nom", "Épicerie"}, {"description", ""}});
  ASSERT_EQ(renamed.status, 200) << renamed.raw;
  EXPECT_EQ(renamed.message(), "Catégorie mise à jour avec succès");
  EXPECT_EQ(service_.get(path, admin_).body["nom"], "Épicerie");
  // Renaming runs the same case-blind check, here against the shop's "Général".
  EXPECT_EQ(service_.request("PUT", path, admin_, json{{"nom", "général"}}).status, 422);

  const auto deleted = service_.request("DELETE", path, admin_);
  ASSERT_EQ(deleted.status, 200);
  EXPECT_EQ(deleted.message(), "Catégorie supprimée avec succès");
  // Only "Général" is left after the deletion.
  EXPECT_EQ(service_.get("/api/categories", admin_).body.size(), 1u);
  // The name is free again once its category is gone.
  EXPECT_EQ(service_.post("/api/categories", {{"nom", "Épicerie"}}, admin_).status, 201);
}

TEST_F(CatalogueTest, CategoryRefusals) {
  // Setup: "Quincaillerie" holds a live product and "Anciens" only a trashed one, and a category
  // sits in a second shop of the same owner, reached with the owner's token and that shop's id.
  const std::int64_t general = general_category(owner_.boutique_id);
  const std::int64_t full = create_category("Quincaillerie", admin_);
  const std::int64_t trash_only = create_category("Anciens", admin_);
  create_product(service_, admin_, "Marteau", "3", "2500", "1800",
                 {{"categorie_id", std::to_string(full)}});
  const std::int64_t old = create_product(service_, admin_, "Vieux clou", "0", "10", "5",
                                          {{"categorie_id", std::to_string(trash_only)}});
  ASSERT_EQ(service_.request("DELETE", "/api/produits/" + std::to_string(old), admin_).status, 200);

  const std::int64_t other_shop = service_.create_shop(owner_.email, "Annexe", "default");
  const std::int64_t foreign =
      create_category("Annexe seulement", Caller{admin_.token, other_shop});
  const Caller vendeur = staff("vendeur");

  struct Case {
    std::string name;
    std::string method;
    std::string target;
    std::optional<json> body;
    Caller caller;
    int status;
    std::string text;  // `message`, or the first error of `nom` on 422 with errors
  };
  auto at = [](std::int64_t id) { return "/api/categories/" + std::to_string(id); };
  // In the last row a seller deleting the category that holds a product gets 403, not the 422 an
  // admin gets, so the role is checked before the contents. The non-numeric id expects only the
  // status.
  const Case cases[] = {
      {"Général cannot go", "DELETE", at(general), std::nullopt, admin_, 422,
       "La catégorie « Général » ne peut pas être supprimée."},
      {"holds a product", "DELETE", at(full), std::nullopt, admin_, 422,
       "Impossible de supprimer une catégorie contenant des produits."},
      {"holds a trashed product", "DELETE", at(trash_only), std::nullopt, admin_, 422,
       "Impossible de supprimer une catégorie contenant des produits."},
      {"unknown id read", "GET", at(999), std::nullopt, admin_, 404, "Catégorie introuvable."},
      {"unknown id renamed", "PUT", at(999), json{{"nom", "X"}}, admin_, 404,
       "Catégorie introuvable."},
      {"unknown id deleted", "DELETE", at(999), std::nullopt, admin_, 404,
       "Catégorie introuvable."},
      {"another shop's category", "GET", at(foreign), std::nullopt, admin_, 404,
       "Catégorie introuvable."},
      {"id that is no id", "GET", "/api/categories/abc", std::nullopt, admin_, 404, ""},
      {"blank name", "POST", "/api/categories", json{{"nom", "   "}}, admin_, 422,
       "Le nom de la catégorie est obligatoire."},
      {"name not text", "POST", "/api/categories", json{{"nom", 12}}, admin_, 422,
       "Le nom de la catégorie doit être un texte."},
      {"name too long", "POST", "/api/categories", json{{"nom", std::string(256, 'a')}}, admin_,
       422, "Le nom de la catégorie ne doit pas dépasser 255 caractères."},
      {"body names another shop", "POST", "/api/categories",
       json{{"nom", "Fraude"}, {"boutique_id", other_shop}}, admin_, 403,
       "Accès refusé : cette boutique ne fait pas partie de votre compte."},
      {"seller may not create", "POST", "/api/categories", json{{"nom", "Vendeur"}}, vendeur, 403,
       "Accès refusé : Rôle insuffisant."},
      {"seller may not delete", "DELETE", at(full), std::nullopt, vendeur, 403,
       "Accès refusé : Rôle insuffisant."},
  };
  for (const auto& c : cases) {
    // An absent body is sent as a request without one.
    const auto answer = service_.request(c.method, c.target, c.caller, c.body);
    EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.raw;
    // A 422 carrying an errors object is checked on its first "nom" message. Any other row with a
    // text must show that text both as the message and under "error".
    if (c.status == 422 && answer.body.contains("errors")) {
      EXPECT_EQ(answer.body["errors"]["nom"][0], c.text) << c.name;
    } else if (!c.text.empty()) {
      EXPECT_EQ(answer.message(), c.text) << c.name;
      EXPECT_EQ(answer.body["error"], c.text) << c.name;
    }
  }
  // The count spans both shops: Général, Quincaillerie and Anciens in the first, Général and
  // Annexe seulement in the second. So none of the refused calls removed or added a row.
  EXPECT_EQ(count_rows(service_, "categories", "deleted_at IS NULL"), 5);
}

TEST_F(CatalogueTest, ProductWithPictureIsServedBackByItsAddress) {
  const std::int64_t category = create_category("Matériaux", admin_);
  const std::string picture = png_bytes(3000);
  // "12.5" is kept with its fraction and " CIM-425 " is trimmed. No config is sent, so config
  // answers null.
  const auto created = send_product_form(service_, admin_, "/api/produits",
                                         {{"nom", "Ciment CPJ 42.5"},
                                          {"categorie_id", std::to_string(category)},
                                          {"quantite", "12.5"},
                                          {"prix_vente", "5000"},
                                          {"prix_detail", "5000"},
                                          {"prix_master", "4500"},
                                          {"reference", " CIM-425 "},
                                          {"prix_achat", "4200"},
                                          {"montantPaye", "52500"},
                                          {"montantEstime", "10000"},
                                          {"description", "Sac de 50 kg"},
                                          {"date_achat", "2025-03-14"}},
                                         Picture{"ciment.png", "image/png", picture});
  ASSERT_EQ(created.status, 201) << created.raw;
  EXPECT_EQ(created.message(), "");  // the form shows its own words
  const json& product = created.body;
  // As with categories, the record appears at the top level and again under "produit".
  EXPECT_EQ(product["produit"]["id"], product["id"]);
  EXPECT_EQ(product["reference"], "CIM-425");
  EXPECT_EQ(product["categorie"], json({{"id", category}, {"nom", "Matériaux"}}));
  EXPECT_EQ(product["quantite"], 12.5);
  EXPECT_EQ(product["stock"]["quantite"], 12.5);
  EXPECT_EQ(product["stock"]["prix_vente"], 5000);
  EXPECT_EQ(product["stock"]["prix_achat"], 4200);
  EXPECT_EQ(product["prix_master"], 4500);
  EXPECT_EQ(product["date_achat"], "2025-03-14");
  EXPECT_TRUE(product["config"].is_null());

  const std::string image = product["image"];
  // The picture address is absolute, built on the service's own host and port when no public base
  // is given.
  const std::string base = "http://127.0.0.1:" + std::to_string(service_.port());
  ASSERT_TRUE(image.starts_with(base + "/storage/produits/")) << image;
  EXPECT_TRUE(image.ends_with(".png")) << image;
  EXPECT_EQ(image.find("ciment"), std::string::npos);  // the client's name is not used
  // Fetching needs only the path after the base.
  const auto served = service_.fetch(image.substr(base.size()));
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.header("Content-Type"), "image/png");
  EXPECT_EQ(served.header("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(served.body, picture);
  // An encoded path climbing out of the picture route answers 404.
  EXPECT_EQ(service_.fetch("/storage/produits/..%2f..%2f..%2fdb.sqlite").status, 404);
  // Kept in the database, not in the storage folder: another instance serves it too.
  EXPECT_EQ(stored_pictures(service_), 1u);
  // No file of that name is written under the public storage folder.
  EXPECT_FALSE(std::filesystem::exists(service_.storage() / "app" / "public" / "produits" /
                                       image.substr(image.rfind('/') + 1)));

  // The name is never reused: the picture may be kept for good, and checked again for free.
  const std::string address = image.substr(base.size());
  // The year of immutable caching rests on names not being reused.
  EXPECT_EQ(served.header("Cache-Control"), "public, max-age=31536000, immutable");
  const std::string etag = served.header("ETag");
  // The ETag is the stored file name in quotes.
  EXPECT_EQ(etag, "\"" + image.substr(image.rfind('/') + 1) + "\"");
  HttpClient client(service_.port());
  struct Conditional {
    std::string if_none_match;
    int status;
  };
  // A tag that matches exactly, in weak W/ form, inside a list, or as "*" gives 304 with an empty
  // body. A tag that matches nothing gives 200 with the whole picture, and the ETag header is sent
  // either way.
  for (const Conditional& c : {Conditional{etag, 304}, Conditional{"W/" + etag, 304},
                               Conditional{"\"autre\", " + etag, 304}, Conditional{"*", 304},
                               Conditional{"\"autre\"", 200}}) {
    const auto answer = client.get(address, {{"If-None-Match", c.if_none_match}});
    EXPECT_EQ(answer.status, c.status) << c.if_none_match;
    EXPECT_EQ(answer.body.size(), c.status == 304 ? 0u : picture.size()) << c.if_none_match;
    EXPECT_EQ(answer.header("ETag"), etag) << c.if_none_match;
  }
  // HEAD gives the full length and the type with no body. POST on a picture is 405, with the
  // allowed methods listed.
  const auto head = client.request("HEAD", address);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("Content-Length"), std::to_string(picture.size()));
  EXPECT_EQ(head.header("Content-Type"), "image/png");
  EXPECT_TRUE(head.body.empty());
  const auto posted = client.request("POST", address);
  EXPECT_EQ(posted.status, 405);
  EXPECT_EQ(posted.header("Allow"), "GET, HEAD, OPTIONS");
  // Absent names are plain 404s, nothing the browser may keep.
  const std::string absent = "/storage/produits/" + std::string(32, '0') + ".png";
  const auto missing = client.get(absent, {{"If-None-Match", "*"}});
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.header("Cache-Control"), "no-store");

  // The catalogue shows the record exactly as the creation answered it.
  json expected = product;
  // Without the extra "produit" copy of the creation answer, the catalogue entry must match it
  // field for field.
  expected.erase("produit");
  EXPECT_EQ(find_in_catalogue(service_, admin_, product["id"]), expected);

  const json detail = sheet(product["id"], admin_);
  // Creation with a quantity writes one "ajout" movement of that quantity, described as the
  // initial stock and credited to the signed-in owner.
  ASSERT_EQ(detail["inventaires"].size(), 1u);
  const json& movement = detail["inventaires"][0];
  EXPECT_EQ(movement["type"], "ajout");
  EXPECT_EQ(movement["quantite"], 12.5);
  EXPECT_EQ(movement["description"], "Stock initial");
  EXPECT_EQ(movement["user"]["name"], "Awa Diallo");
}

TEST_F(CatalogueTest, ProductFormBadInputsAreRefusedAndWriteNothing) {
  const std::string form_type = "multipart/form-data; boundary=X";
  struct Case {
    std::string name;
    FormFields fields;
    std::optional<Picture> picture;
    int status;
    std::string field;  // where the 422 reports it; else the `message`
    std::string text;
  };
  const FormFields base{{"nom", "Savon"}, {"prix_vente", "300"}};
  // Adds fields to the minimal valid form, so each row differs from an accepted request by its one
  // bad field.
  auto with = [&](FormFields extra) {
    FormFields fields = base;
    fields.insert(fields.end(), extra.begin(), extra.end());
    return fields;
  };
  // "300.50" is refused although "1500.00" is read elsewhere, because its fraction is not zero.
  // "dateAchat" is reported under the name it was sent with. The script, SVG and empty files are
  // refused whatever type they declare. The oversized picture gets 413 and a plain message, not a
  // field error.
  const Case cases[] = {
      {"negative quantity", with({{"quantite", "-1"}}), std::nullopt, 422, "quantite",
       "La quantité ne peut pas être négative."},
      {"quantity not a number", with({{"quantite", "dix"}}), std::nullopt, 422, "quantite",
       "La quantité doit être un nombre (au plus trois décimales)."},
      {"four decimals", with({{"quantite", "1.2345"}}), std::nullopt, 422, "quantite",
       "La quantité doit être un nombre (au plus trois décimales)."},
      {"negative price", with({{"prix_achat", "-5"}}), std::nullopt, 422, "prix_achat",
       "Le prix d'achat ne peut pas être négatif."},
      {"price with centimes",
       {{"nom", "Savon"}, {"prix_vente", "300.50"}},
       std::nullopt,
       422,
       "prix_vente",
       "Le prix de vente doit être un nombre entier de FCFA."},
      {"missing name",
       {{"prix_vente", "300"}},
       std::nullopt,
       422,
       "nom",
       "Le nom du produit est obligatoire."},
      {"blank name",
       {{"nom", "  "}},
       std::nullopt,
       422,
       "nom",
       "Le nom du produit est obligatoire."},
      {"name that is not UTF-8",
       {{"nom", "Caf\xE9"}},
       std::nullopt,
       422,
       "nom",
       "Le nom du produit contient des caractères illisibles (UTF-8 attendu)."},
      {"category not a number", with({{"categorie_id", "boissons"}}), std::nullopt, 422,
       "categorie_id", "La catégorie choisie n'est pas valide."},
      {"config not an object", with({{"config", "[1,2]"}}), std::nullopt, 422, "config",
       "Le champ config doit être un objet JSON valide."},
      {"config not json", with({{"config", "{taille: M}"}}), std::nullopt, 422, "config",
       "Le champ config doit être un objet JSON valide."},
      {"impossible date", with({{"dateAchat", "2025-02-30"}}), std::nullopt, 422, "dateAchat",
       "La date d'achat doit être une date valide (AAAA-MM-JJ)."},
      {"picture that is a script", base,
       Picture{"photo.png", "image/png", "<script>alert(1)</script>"}, 422, "image",
       "L'image doit être un fichier JPEG, PNG, WebP ou GIF."},
      {"picture that is an svg", base,
       Picture{"logo.svg", "image/svg+xml", "<svg xmlns='http://www.w3.org/2000/svg'/>"}, 422,
       "image", "L'image doit être un fichier JPEG, PNG, WebP ou GIF."},
      {"empty picture file", base, Picture{"vide.png", "image/png", ""}, 422, "image",
       "L'image doit être un fichier JPEG, PNG, WebP ou GIF."},
      {"picture over 2 MB", base,
       Picture{"grande.jpg", "image/jpeg", jpeg_bytes(2 * 1024 * 1024 + 1)}, 413, "",
       "L'image ne doit pas dépasser 2 Mo."},
  };
  for (const auto& c : cases) {
    const auto answer = send_product_form(service_, admin_, "/api/produits", c.fields, c.picture);
    EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.raw;
    // Field refusals share the message "Données invalides" and put their text under errors for
    // that field. A refusal without a field, like the 413, carries its text as the message.
    if (c.field.empty()) {
      EXPECT_EQ(answer.message(), c.text) << c.name;
    } else {
      EXPECT_EQ(answer.message(), "Données invalides") << c.name;
      EXPECT_EQ(answer.body["errors"][c.field][0], c.text) << c.name << ": " << answer.raw;
    }
  }

  struct Raw {
    std::string name;
    std::string content_type;
    std::string body;
    std::string text;
  };
  // Broken envelopes get 400. A JSON body, or a multipart type with no boundary, counts as the
  // wrong format. An unterminated body, or one framed with another boundary, is malformed.
  const Raw raws[] = {
      {"json instead of a form", "application/json", R"({"nom":"Savon"})",
       "Le formulaire doit être envoyé au format multipart/form-data."},
      {"no boundary", "multipart/form-data", "--X\r\n",
       "Le formulaire doit être envoyé au format multipart/form-data."},
      {"cut form", form_type, "--X\r\nContent-Disposition: form-data; name=\"nom\"\r\n\r\nSavon",
       "Le formulaire envoyé est mal formé."},
      {"wrong boundary", form_type,
       "--Y\r\nContent-Disposition: form-data; name=\"nom\"\r\n\r\nSavon\r\n--Y--",
       "Le formulaire envoyé est mal formé."},
  };
  for (const auto& r : raws) {
    const auto answer = service_.send("POST", "/api/produits", admin_, r.content_type, r.body);
    EXPECT_EQ(answer.status, 400) << r.name << ": " << answer.raw;
    EXPECT_EQ(answer.message(), r.text) << r.name;
  }
  // Every refused request above left no product, no movement and no stored picture behind.
  EXPECT_EQ(count_rows(service_, "produits"), 0);
  EXPECT_EQ(count_rows(service_, "mouvements_stock"), 0);
  EXPECT_EQ(stored_pictures(service_), 0u);
}

TEST_F(CatalogueTest, UnknownCategoryIdsFileTheProductUnderTheShopsGeneral) {
  // Products are created in the second shop, so the first shop's categories are foreign there.
  const std::int64_t annexe = service_.create_shop(owner_.email, "Annexe", "default");
  const Caller in_annexe{admin_.token, annexe};
  const std::int64_t own = create_category("Outils", in_annexe);
  const std::int64_t foreign = create_category("Centre seulement", admin_);
  const std::int64_t general = general_category(annexe);
  // An id that is not a category of this shop (another shop's, unknown, negative or blank) falls
  // back to this shop's Général. Only the shop's own category is kept.
  const std::pair<std::string, std::int64_t> cases[] = {
      {"1", general},  // the interface's fallback id, another shop's "Général" here
      {std::to_string(foreign), general},
      {"999", general},
      {"-3", general},  // a temporary id of a category created offline
      {"", general},
      {std::to_string(own), own},
  };
  for (const auto& [sent, expected] : cases) {
    const std::int64_t id = create_product(service_, in_annexe, "Pince " + sent, "1", "100", "50",
                                           {{"categorie_id", sent}});
    const json product = find_in_catalogue(service_, in_annexe, id);
    EXPECT_EQ(product["categorie_id"], expected) << sent;
    EXPECT_EQ(product["categorie"]["id"], expected) << sent;
  }
}

// The form sends back the quantity it loaded beside the one typed. Sales made while it was
// open must survive the save; a quantity typed over a stock that moved meanwhile is refused
// whole, since the user counted against a figure that no longer holds.
TEST_F(CatalogueTest, SavingTheFormDoesNotUndoSalesMadeWhileItWasOpen) {
  const std::int64_t id = create_product(service_, admin_, "Savon", "10", "1500", "1000");
  const std::string target = "/api/produits/" + std::to_string(id);
  // Sells quantite units at 1500 each. Online, the sale must be accepted with 201. Offline, it
  // goes through the sync queue with an offline_id built from the quantity, so sales of different
  // quantities stay distinct.
  const auto sell = [&](int quantite, bool offline = false) {
    json body = cash_sale(json::array({cart_line({{"id", id}}, 1500, quantite)}), 1500 * quantite,
                          utc_now("%Y-%m-%d"));
    if (!offline) {
      const auto answer = service_.post("/api/ventes", body, admin_);
      EXPECT_EQ(answer.status, 201) << answer.raw;
      return answer.status;
    }
    body["offline_id"] = "off_savon_" + std::to_string(quantite);
    return service_.post("/api/ventes/sync-offline", {{"ventes", {body}}}, admin_).status;
  };
  // Only the movements a form save writes, told apart by their description; newest first, like the
  // sheet.
  const auto form_moves = [&] {
    std::vector<json> moves;
    const json product = sheet(id, admin_);
    for (const json& move : product["inventaires"]) {
      if (move["description"] == "Modification de la fiche produit") moves.push_back(move);
    }
    return moves;
  };
  // Stock is read from the catalogue entry, in units.
  const auto stock = [&] { return find_in_catalogue(service_, admin_, id)["stock"]["quantite"]; };

  // Loaded at 10, two sold meanwhile, saved with the quantity untouched: the sale stands.
  ASSERT_EQ(sell(2), 201);
  // Loaded and typed quantities agree, so the quantity is left alone. The stock stays at 10 - 2 =
  // 8 while the name still changes.
  const auto kept = send_product_form(
      service_, admin_, target,
      {{"nom", "Savon de Marseille"}, {"quantite", "10"}, {"quantite_initiale", "10"}});
  ASSERT_EQ(kept.status, 200) << kept.raw;
  EXPECT_EQ(kept.body["nom"], "Savon de Marseille");
  EXPECT_EQ(stock(), 8);
  EXPECT_TRUE(form_moves().empty());

  // Typed 12 over a loaded 10 while the stock is 8: refused, and nothing of the save is kept,
  // not even the name, the price or the picture.
  const std::size_t pictures = stored_pictures(service_);
  const std::size_t moves = sheet(id, admin_)["inventaires"].size();
  const auto refused = send_product_form(service_, admin_, target,
                                         {{"nom", "Autre nom"},
                                          {"prix_vente", "1600"},
                                          {"quantite", "12"},
                                          {"quantite_initiale", "10"}},
                                         Picture{"a.png", "image/png", png_bytes()});
  // The 409 states the current stock, 8, so the user knows what to reload against.
  EXPECT_EQ(refused.status, 409) << refused.raw;
  EXPECT_EQ(refused.message(),
            "Le stock de ce produit a changé pendant la modification (stock actuel : 8). "
            "Rechargez la fiche avant de modifier la quantité.");
  const json product = find_in_catalogue(service_, admin_, id);
  EXPECT_EQ(product["nom"], "Savon de Marseille");
  EXPECT_EQ(product["stock"]["prix_vente"], 1500);
  EXPECT_EQ(product["stock"]["quantite"], 8);
  EXPECT_EQ(stored_pictures(service_), pictures);
  EXPECT_EQ(sheet(id, admin_)["inventaires"].size(), moves);

  // Reloaded: the change applies on the stock it was typed against. Equal quantities are
  // compared as quantities, not as texts.
  struct Case {
    std::string quantite, initiale;
    int status;
    json stock_after;
    std::string movement;  // "" none
  };
  // Traced from stock 8: 12 over a loaded 8 adds 4. Typed equal to loaded, however written, writes
  // nothing. 11.5 over 12 removes 0.5. 11 over a loaded 12 is refused, since the stock is now
  // 11.5. 20 over "11.500" adds 8.5. An unreadable or four-decimal loaded figure gives 422 and
  // changes nothing.
  const std::vector<Case> cases{
      {"12", "8", 200, 12, "ajout"}, {"12.000", "12", 200, 12, ""},
      {"12", "12.0", 200, 12, ""},   {"11.5", "12", 200, 11.5, "retrait"},
      {"11", "12", 409, 11.5, ""},   {"20", "11.500", 200, 20, "ajout"},
      {"20", "dix", 422, 20, ""},    {"20", "1.2345", 422, 20, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quantite + " / " + c.initiale);
    const std::size_t before = form_moves().size();
    const auto answer = send_product_form(
        service_, admin_, target, {{"quantite", c.quantite}, {"quantite_initiale", c.initiale}});
    EXPECT_EQ(answer.status, c.status) << answer.raw;
    if (c.status == 422) {
      // The bad loaded figure is filed under its own field name.
      EXPECT_TRUE(answer.body["errors"].contains("quantite_initiale"));
    }
    if (c.status == 409) {
      EXPECT_NE(answer.message().find("(stock actuel : 11.5)"), std::string::npos) << answer.raw;
    }
    EXPECT_EQ(stock(), c.stock_after);
    // One new form movement when one is expected, none otherwise; front() is the newest.
    EXPECT_EQ(form_moves().size(), before + (c.movement.empty() ? 0 : 1));
    if (!c.movement.empty()) {
      EXPECT_EQ(form_moves().front()["type"], c.movement);
    }
  }

  // A stock gone negative through the offline queue is a loaded figure like any other.
  ASSERT_EQ(sell(23, /*offline=*/true), 200);
  EXPECT_EQ(stock(), -3);
  const auto refill =
      send_product_form(service_, admin_, target, {{"quantite", "5"}, {"quantite_initiale", "-3"}});
  EXPECT_EQ(refill.status, 200) << refill.raw;
  EXPECT_EQ(stock(), 5);
  EXPECT_EQ(form_moves().front()["quantite"], 8);

  // Older callers send the quantity alone: applied as it stands.
  EXPECT_EQ(sell(1), 201);
  EXPECT_EQ(send_product_form(service_, admin_, target, {{"quantite", "5"}}).status, 200);
  EXPECT_EQ(stock(), 5);
  EXPECT_EQ(form_moves().front()["type"], "ajout");
  EXPECT_EQ(form_moves().front()["quantite"], 1);
}

TEST_F(CatalogueTest, UpdateChangesFieldsQuantityAndPicture) {
  const auto created = send_product_form(
      service_, admin_, "/api/produits",
      {{"nom", "Pagne Wax"}, {"quantite", "12"}, {"prix_vente", "6000"}, {"prix_achat", "4000"}},
      Picture{"a.jpg", "image/jpeg", jpeg_bytes()});
  ASSERT_EQ(created.status, 201) << created.raw;
  const std::int64_t id = created.body["id"];
  const std::string target = "/api/produits/" + std::to_string(id);
  ASSERT_EQ(stored_pictures(service_), 1u);

  // Blank reference, retail and wholesale prices are sent, the quantity drops from 12 to 7.5, and
  // unite_mesure travels beside a config object.
  const auto updated = send_product_form(service_, admin_, target,
                                         {{"nom", "Pagne Wax Hollandais"},
                                          {"reference", ""},
                                          {"prix_detail", ""},
                                          {"prix_master", ""},
                                          {"categorie_id", "1"},
                                          {"description", "6 yards"},
                                          {"quantite", "7.5"},
                                          {"prix_vente", "6500"},
                                          {"prix_achat", "4000"},
                                          {"config", R"({"tailles":["M","L"],"couleurs":[]})"},
                                          {"unite_mesure", "6"}},
                                         Picture{"b.png", "image/png", png_bytes()});
  ASSERT_EQ(updated.status, 200) << updated.raw;
  const json& product = updated.body;
  EXPECT_EQ(product["nom"], "Pagne Wax Hollandais");
  EXPECT_EQ(product["stock"]["quantite"], 7.5);
  EXPECT_EQ(product["stock"]["prix_vente"], 6500);
  EXPECT_EQ(product["prix_detail"], 6000);  // sent empty: unchanged
  // unite_mesure joins the config object as the number 6.
  EXPECT_EQ(product["config"],
            json::parse(R"({"tailles":["M","L"],"couleurs":[],"unite_mesure":6})"));
  EXPECT_TRUE(product["image"].get<std::string>().ends_with(".png"));
  EXPECT_EQ(stored_pictures(service_), 1u);  // the replaced picture is gone
  const auto address = [&](const json& record) {
    const std::string image = record["image"];
    return image.substr(image.find("/storage/"));
  };
  // The replaced picture's address now answers 404, and the new address serves the new bytes.
  EXPECT_EQ(service_.fetch(address(created.body)).status, 404);
  EXPECT_EQ(service_.fetch(address(product)).body, png_bytes());

  const json moves = sheet(id, admin_)["inventaires"];
  // The initial ajout plus one retrait of 12 - 7.5 = 4.5.
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0]["type"], "retrait");
  EXPECT_EQ(moves[0]["quantite"], 4.5);
  EXPECT_EQ(moves[0]["description"], "Modification de la fiche produit");

  // The same quantity again changes nothing in the stock, so writes no movement.
  EXPECT_EQ(send_product_form(service_, admin_, target, {{"quantite", "7.5"}}).status, 200);
  EXPECT_EQ(sheet(id, admin_)["inventaires"].size(), 2u);

  const std::int64_t annexe = service_.create_shop(owner_.email, "Annexe", "default");
  // The same token acting in another of the owner's shops cannot reach this product: it gets 404,
  // not 403.
  const auto foreign =
      send_product_form(service_, Caller{admin_.token, annexe}, target, {{"nom", "Volé"}});
  EXPECT_EQ(foreign.status, 404);
  EXPECT_EQ(foreign.message(), "Produit introuvable.");
  // A blank name is refused on update as on creation.
  EXPECT_EQ(send_product_form(service_, admin_, target, {{"nom", ""}}).status, 422);
  EXPECT_EQ(send_product_form(service_, admin_, "/api/produits/999", {{"nom", "X"}}).status, 404);
}

TEST_F(CatalogueTest, PriceChangesNeedCanChangePrices) {
  const std::int64_t id = create_product(service_, admin_, "Riz 25 kg", "10", "15000", "12000");
  const std::string target = "/api/produits/" + std::to_string(id);
  // Two managers: one without the price permission and one with it.
  const Caller locked = staff("gestionnaire");
  const Caller allowed = staff("gestionnaire", {"can_change_prices"});

  // The locked form sends the prices it shows: unchanged selling price, empty retail and
  // wholesale prices, and no cost (hidden from this user, so read as 0).
  const FormFields locked_form{{"nom", "Riz parfumé 25 kg"},
                               {"prix_vente", "15000"},
                               {"prix_achat", "0"},
                               {"prix_detail", ""},
                               {"prix_master", ""}};
  // No price differs from what is stored, so the save is allowed and only the name changes.
  const auto saved = send_product_form(service_, locked, target, locked_form);
  ASSERT_EQ(saved.status, 200) << saved.raw;
  EXPECT_EQ(saved.body["nom"], "Riz parfumé 25 kg");
  // Without can_view_margins, the cost is left out of the answer.
  EXPECT_FALSE(saved.body["stock"].contains("prix_achat"));

  // Each price, changed alone to a new value, is refused with 403.
  for (const auto& [field, value] :
       FormFields{{"prix_vente", "14000"}, {"prix_detail", "14000"}, {"prix_master", "13000"}}) {
    const auto refused =
        send_product_form(service_, locked, target, {{"nom", "Riz modifié"}, {field, value}});
    EXPECT_EQ(refused.status, 403) << field;
    EXPECT_EQ(refused.message(),
              "La modification des prix est réservée à l'administrateur ou aux utilisateurs "
              "disposant de l'autorisation déléguée.")
        << field;
  }
  // Refused after its picture was stored: the picture goes too.
  const auto with_picture = send_product_form(service_, locked, target, {{"prix_vente", "1"}},
                                              Picture{"riz.png", "image/png", png_bytes()});
  // The refusal comes after the picture was stored, and the stored count drops back to zero.
  EXPECT_EQ(with_picture.status, 403);
  EXPECT_EQ(stored_pictures(service_), 0u);
  // Read as the admin, who sees the cost.
  json product = find_in_catalogue(service_, admin_, id);
  EXPECT_EQ(product["nom"], "Riz parfumé 25 kg");  // a refused update changes nothing
  EXPECT_TRUE(product["image"].is_null());
  EXPECT_EQ(product["stock"]["prix_vente"], 15000);
  EXPECT_EQ(product["stock"]["prix_achat"], 12000);

  // With the permission but without margins, the selling price changes and the cost stays.
  const auto changed =
      send_product_form(service_, allowed, target, {{"prix_vente", "16000"}, {"prix_achat", "0"}});
  // The holder of can_change_prices without can_view_margins changes the selling price, but the
  // "0" sent as cost is not applied, so 12000 stays.
  ASSERT_EQ(changed.status, 200) << changed.raw;
  product = find_in_catalogue(service_, admin_, id);
  EXPECT_EQ(product["stock"]["prix_vente"], 16000);
  EXPECT_EQ(product["prix_detail"], 16000);  // not sent: follows the selling price
  EXPECT_EQ(product["stock"]["prix_achat"], 12000);
}

TEST_F(CatalogueTest, CostsAndMarginsAreLeftOutWithoutCanViewMargins) {
  // 4 units at a price of 7000 and a cost of 5500 give a sale value of 28000, a cost value of
  // 22000 and a potential gross margin of 28000 - 22000 = 6000.
  const std::int64_t id = create_product(service_, admin_, "Huile 5 L", "4", "7000", "5500");
  const Caller hidden = staff("comptable");
  const Caller shown = staff("comptable", {"can_view_margins"});

  // Without can_view_margins, cost fields are left out of the catalogue entry, the sheet and its
  // movements. The valuation keeps only sale values.
  const json product = find_in_catalogue(service_, hidden, id);
  EXPECT_FALSE(product.contains("prix_achat"));
  EXPECT_FALSE(product["stock"].contains("prix_achat"));
  EXPECT_EQ(product["stock"]["prix_vente"], 7000);
  const json hidden_sheet = sheet(id, hidden);
  EXPECT_FALSE(hidden_sheet.contains("prix_achat"));
  EXPECT_FALSE(hidden_sheet["inventaires"][0].contains("prix_achat"));
  const json hidden_value = service_.get("/api/stocks/valuation", hidden).body;
  for (const char* key : {"total_valeur_achat", "marge_brute_potentielle", "taux_marge_moyen"}) {
    EXPECT_FALSE(hidden_value.contains(key)) << key;
  }
  EXPECT_FALSE(hidden_value["categories"][0].contains("valeur_achat"));
  EXPECT_EQ(hidden_value["total_valeur_vente"], 28000);

  const json shown_product = find_in_catalogue(service_, shown, id);
  EXPECT_EQ(shown_product["prix_achat"], 5500);
  EXPECT_EQ(shown_product["stock"]["prix_achat"], 5500);
  const json shown_value = service_.get("/api/stocks/valuation", shown).body;
  EXPECT_EQ(shown_value["total_valeur_achat"], 22000);
  EXPECT_EQ(shown_value["marge_brute_potentielle"], 6000);
  EXPECT_EQ(shown_value["categories"][0]["valeur_achat"], 22000);
}

TEST_F(CatalogueTest, TrashAndRestoreWithinTheTrashedStock) {
  const std::int64_t id = create_product(service_, admin_, "Lampe torche", "10");
  const std::string path = "/api/produits/" + std::to_string(id);
  const Caller vendeur = staff("vendeur");
  // A seller may not trash a product.
  EXPECT_EQ(service_.request("DELETE", path, vendeur).status, 403);

  const auto trashed = service_.request("DELETE", path, admin_);
  ASSERT_EQ(trashed.status, 200) << trashed.raw;
  // Trashing answers with an empty message. The product leaves the catalogue and shows in the
  // trash with its stock and deleted_at.
  EXPECT_EQ(trashed.message(), "");
  EXPECT_TRUE(find_in_catalogue(service_, admin_, id).is_null());
  const json in_trash = find_in_catalogue(service_, admin_, id, "/api/produits/trashed");
  ASSERT_FALSE(in_trash.is_null());
  EXPECT_EQ(in_trash["stock"]["quantite"], 10);
  EXPECT_TRUE(in_trash.contains("deleted_at"));
  // A trashed product can be neither trashed again nor opened on its sheet.
  EXPECT_EQ(service_.request("DELETE", path, admin_).status, 404);
  EXPECT_EQ(service_.get("/api/produits/editProd/" + std::to_string(id), admin_).status, 404);

  struct Case {
    json quantite;
    std::string text;
  };
  // Restore quantities are checked against the trashed stock of 10: a negative, an amount above
  // it, text and a missing value are each refused with their own message.
  const Case refused[] = {
      {-1, "Veuillez entrer une quantité positive"},
      {10.5, "Veuillez entrer une quantité inférieure ou égale à la quantité disponible"},
      {"beaucoup", "La quantité doit être un nombre (au plus trois décimales)."},
      {nullptr, "La quantité est obligatoire."},
  };
  for (const auto& c : refused) {
    const auto answer = service_.post(path + "/restore", {{"quantite", c.quantite}}, admin_);
    EXPECT_EQ(answer.status, 422) << c.quantite;
    EXPECT_EQ(answer.body["errors"]["quantite"][0], c.text) << c.quantite;
  }

  // Restoring 3 sets the stock to 3 and records a retrait of 10 - 3 = 7, described as a restore
  // from the trash.
  const auto restored = service_.post(path + "/restore", {{"quantite", 3}}, admin_);
  ASSERT_EQ(restored.status, 200) << restored.raw;
  EXPECT_EQ(restored.message(), "Produit restauré avec succès");
  EXPECT_EQ(restored.body["produit"]["stock"]["quantite"], 3);
  EXPECT_FALSE(restored.body["produit"].contains("deleted_at"));
  EXPECT_EQ(find_in_catalogue(service_, admin_, id)["stock"]["quantite"], 3);
  const json moves = sheet(id, admin_)["inventaires"];
  EXPECT_EQ(moves[0]["type"], "retrait");
  EXPECT_EQ(moves[0]["quantite"], 7);
  EXPECT_EQ(moves[0]["description"], "Restauration depuis la corbeille");
  // Once restored, the product is no longer in the trash, so a second restore answers 404.
  const auto again = service_.post(path + "/restore", {{"quantite", 3}}, admin_);
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(again.message(), "Produit introuvable dans la corbeille.");
}

TEST_F(CatalogueTest, OfflineReplaysAnswerTheRecordAlreadyCreated) {
  // Sending the same offline_id twice returns the first answer again, body for body, and creates
  // no second row.
  const json category{{"nom", "Hors-ligne"}, {"description", ""}, {"offline_id", "cat-17"}};
  const auto first_category = service_.post("/api/categories", category, admin_);
  const auto replayed_category = service_.post("/api/categories", category, admin_);
  ASSERT_EQ(first_category.status, 201) << first_category.raw;
  EXPECT_EQ(replayed_category.status, 201) << replayed_category.raw;
  EXPECT_EQ(replayed_category.body, first_category.body);
  EXPECT_EQ(count_rows(service_, "categories", "nom = 'Hors-ligne'"), 1);

  // The negative categorie_id is accepted as a category made offline.
  const FormFields product{{"nom", "Produit hors-ligne"},
                           {"categorie_id", "-1"},
                           {"quantite", "5"},
                           {"prix_vente", "800"},
                           {"offline_id", "prod-42"}};
  const Picture picture{"offline_prod_1718000000.png", "image/png", png_bytes()};
  const auto first = send_product_form(service_, admin_, "/api/produits", product, picture);
  const auto replayed = send_product_form(service_, admin_, "/api/produits", product, picture);
  ASSERT_EQ(first.status, 201) << first.raw;
  EXPECT_EQ(replayed.status, 201) << replayed.raw;
  EXPECT_EQ(replayed.body, first.body);
  // The replay wrote no second product, stock movement or picture.
  EXPECT_EQ(count_rows(service_, "produits"), 1);
  EXPECT_EQ(count_rows(service_, "mouvements_stock"), 1);
  EXPECT_EQ(stored_pictures(service_), 1u);

  // The same marker in another shop is another record.
  const std::int64_t annexe = service_.create_shop(owner_.email, "Annexe", "default");
  EXPECT_NE(send_product_form(service_, Caller{admin_.token, annexe}, "/api/produits", product)
                .body["id"],
            first.body["id"]);
}

TEST_F(CatalogueTest, BranchAvailabilityLooksInTheOwnersOtherShops) {
  // Other shops are matched on the reference "TX1" and on the name.
  const std::int64_t id = create_product(service_, admin_, "Téléphone X1", "0", "90000", "70000",
                                         {{"reference", "TX1"}});
  const std::int64_t annexe = service_.create_shop(owner_.email, "Annexe Marché", "default");
  const std::int64_t depot = service_.create_shop(owner_.email, "Dépôt", "default");
  service_.sql("UPDATE boutiques SET adresse = 'Rue 12', telephone = '70000000' WHERE id = " +
               std::to_string(annexe));
  // The annexe copy matches by reference despite a different name, case and a trailing space.
  create_product(service_, Caller{admin_.token, annexe}, "Autre nom", "4", "92000", "70000",
                 {{"reference", "tx1 "}});
  // The depot copy has no reference and matches by its name in other case. Its stock is then set
  // to -2000 thousandths, that is -2 units.
  const std::int64_t oversold =
      create_product(service_, Caller{admin_.token, depot}, "TÉLÉPHONE x1", "0", "91000", "70000");
  // Sold below zero while offline.
  service_.sql("UPDATE stocks SET quantite_milliemes = -2000 WHERE produit_id = " +
               std::to_string(oversold));
  // A second owner, whose shop is the newest and so MAX(id). A product with the same name and
  // reference is inserted there directly.
  service_.create_owner("autre@exemple.com", "motdepasse-2");
  const std::int64_t stranger = service_.sql_number("SELECT MAX(id) FROM boutiques");
  service_.sql(
      "INSERT INTO produits (boutique_id, categorie_id, nom, nom_cle, reference, "
      "reference_cle) VALUES (" +
      std::to_string(stranger) +
      ", (SELECT id FROM "
      "categories WHERE boutique_id = " +
      std::to_string(stranger) + "), 'Téléphone X1', 'téléphone x1', 'TX1', 'tx1')");

  const Caller vendeur = staff("vendeur");
  // A seller may ask for the branch availability.
  const auto answer =
      service_.get("/api/produits/" + std::to_string(id) + "/disponibilites-filiales", vendeur);
  ASSERT_EQ(answer.status, 200) << answer.raw;
  EXPECT_EQ(answer.body["produit"]["nom"], "Téléphone X1");
  // Only the annexe counts as available, and the total stock is 4: the depot's -2 is not taken
  // off.
  EXPECT_EQ(answer.body["total_filiales_disponibles"], 1);
  EXPECT_EQ(answer.body["total_stock_filiales"], 4);
  const json& shops = answer.body["filiales"];
  ASSERT_EQ(shops.size(), 2u) << answer.raw;  // never the other account's shop
  // Each branch entry gives the shop's contact details, its quantity and price there, en_stock and
  // is_parent.
  EXPECT_EQ(shops[0], json({{"boutique_id", annexe},
                            {"nom", "Annexe Marché"},
                            {"adresse", "Rue 12"},
                            {"telephone", "70000000"},
                            {"quantite", 4},
                            {"prix_vente", 92000},
                            {"en_stock", true},
                            {"is_parent", false}}));
  EXPECT_EQ(shops[1]["nom"], "Dépôt");  // matched by name: no reference there
  EXPECT_EQ(shops[1]["quantite"], -2);
  EXPECT_EQ(shops[1]["en_stock"], false);

  EXPECT_EQ(service_.get("/api/produits/999/disponibilites-filiales", vendeur).status, 404);
}

TEST_F(CatalogueTest, TopSellersRankQuantitiesSoldLessReturns) {
  const std::int64_t riz = create_product(service_, admin_, "Riz", "100", "500");
  const std::int64_t sucre = create_product(service_, admin_, "Sucre", "100", "700");
  const std::int64_t the = create_product(service_, admin_, "Thé", "100", "300");
  const std::int64_t gone = create_product(service_, admin_, "Retiré", "100", "100");
  // Sales are recorded by the sales module; their movements are what the ranking reads.
  auto movement = [&](std::int64_t product, const char* type, int quantity, int price) {
    service_.sql(
        "INSERT INTO mouvements_stock (boutique_id, produit_id, type, quantite_milliemes, date, "
        "prix_vente, source_type) VALUES (" +
        std::to_string(owner_.boutique_id) + ", " + std::to_string(product) + ", '" + type + "', " +
        std::to_string(quantity * 1000) + ", '2025-01-01', " + std::to_string(price) +
        ", 'vente')");
  };
  // Net quantities: Riz 5 + 3 = 8, Sucre 10 - 4 = 6, Thé 2 - 2 = 0, Retiré 50 but trashed.
  movement(riz, "vente", 5, 500);
  movement(riz, "vente", 3, 450);
  movement(sucre, "vente", 10, 700);
  movement(sucre, "retour", 4, 700);
  movement(the, "vente", 2, 300);
  movement(the, "retour", 2, 300);
  movement(gone, "vente", 50, 100);
  ASSERT_EQ(service_.request("DELETE", "/api/produits/" + std::to_string(gone), admin_).status,
            200);

  const auto top = service_.get("/api/topvente", staff("vendeur"));
  ASSERT_EQ(top.status, 200) << top.raw;
  ASSERT_EQ(top.body.size(), 2u) << top.raw;  // nothing net for the tea, nothing trashed
  EXPECT_EQ(top.body[0]["produit"]["nom"], "Riz");
  EXPECT_EQ(top.body[0]["total_quantite"], 8);
  EXPECT_EQ(top.body[0]["prix_unitaire"], 481);  // (2500 + 1350) / 8, rounded
  EXPECT_EQ(top.body[1]["produit"]["id"], sucre);
  EXPECT_EQ(top.body[1]["total_quantite"], 6);
  EXPECT_EQ(top.body[1]["prix_unitaire"], 700);
  // The number in the path limits how many products are returned; 0 and 51 lie outside its
  // accepted range.
  EXPECT_EQ(service_.get("/api/topvente/1", admin_).body.size(), 1u);
  EXPECT_EQ(service_.get("/api/topvente/0", admin_).status, 422);
  EXPECT_EQ(service_.get("/api/topvente/51", admin_).status, 422);
}

TEST_F(CatalogueTest, EachRoleAgainstTheCatalogueRoutes) {
  const std::int64_t id = create_product(service_, admin_, "Bic bleu", "50", "100", "60");
  const std::string product = "/api/produits/" + std::to_string(id);
  const std::array<std::string, 4> roles{"admin1", "gestionnaire", "comptable", "vendeur"};
  // Each role gets one staff account in the first shop; "admin" is the owner.
  std::map<std::string, Caller> callers{{"admin", admin_}};
  for (const auto& role : roles) callers[role] = staff(role);

  struct Case {
    std::string method;
    std::string target;
    bool multipart;
    std::array<int, 5> expected;  // admin, admin1, gestionnaire, comptable, vendeur
  };
  // The restore row shows the role checked first: allowed roles get 404, since the product is not
  // in the trash, and the others get 403.
  const Case cases[] = {
      {"GET", "/api/produits", false, {200, 200, 200, 200, 200}},
      {"GET", "/api/produits/trashed", false, {200, 200, 200, 403, 403}},
      {"GET", "/api/produits/editProd/" + std::to_string(id), false, {200, 200, 200, 200, 200}},
      {"GET", product + "/disponibilites-filiales", false, {200, 200, 200, 200, 200}},
      {"GET", "/api/topvente", false, {200, 200, 200, 200, 200}},
      {"GET", "/api/categories", false, {200, 200, 200, 200, 200}},
      {"GET", "/api/stocks/valuation", false, {200, 200, 200, 200, 200}},
      {"POST", "/api/produits", true, {201, 201, 201, 403, 403}},
      {"POST", product, true, {200, 200, 200, 403, 403}},
      {"POST", product + "/restore", false, {404, 404, 404, 403, 403}},  // not in the trash
  };
  const std::array<std::string, 5> order{"admin", "admin1", "gestionnaire", "comptable", "vendeur"};
  for (const auto& c : cases) {
    for (std::size_t r = 0; r < order.size(); ++r) {
      const Caller& caller = callers.at(order[r]);
      // Multipart rows send a form whose name carries the role. The other POST sends a quantity of
      // 1, and the remaining rows are GETs.
      const auto answer =
          c.multipart ? send_product_form(service_, caller, c.target, {{"nom", "Bic " + order[r]}})
          : c.method == "POST" ? service_.post(c.target, {{"quantite", 1}}, caller)
                               : service_.get(c.target, caller);
      EXPECT_EQ(answer.status, c.expected[r]) << c.method << " " << c.target << " " << order[r];
    }
  }
}

TEST(PictureAddress, FollowsTheConfiguredPublicBase) {
  // A public base with a trailing slash: picture addresses are built on it without a doubled
  // slash.
  TestService service({"--public-url", "https://boutique.exemple.com/"});
  const Owner owner = service.create_first_owner();
  const Caller admin{service.login(owner.email, owner.password), owner.boutique_id};
  const auto created = send_product_form(service, admin, "/api/produits", {{"nom", "Sac"}},
                                         Picture{"sac.gif", "image/gif", "GIF89a......"});
  ASSERT_EQ(created.status, 201) << created.raw;
  const std::string image = created.body["image"];
  EXPECT_TRUE(image.starts_with("https://boutique.exemple.com/storage/produits/")) << image;
  EXPECT_TRUE(image.ends_with(".gif")) << image;
  // The address is fetched from the local service by its path after the public base, and the type
  // follows the stored GIF.
  const auto served =
      service.fetch(image.substr(std::string("https://boutique.exemple.com").size()));
  EXPECT_EQ(served.header("Content-Type"), "image/gif");
}

// The catalogue as a manager uses it: a category, a product with its picture, a count of the
// shelf with its reason, the sheet with its movements, the trash and back.
TEST_F(CatalogueTest, CatalogueJourney) {
  const std::int64_t category = create_category("Électroménager", admin_);
  const auto created = send_product_form(service_, admin_, "/api/produits",
                                         {{"nom", "Ventilateur 16 pouces"},
                                          {"categorie_id", std::to_string(category)},
                                          {"quantite", "10"},
                                          {"prix_vente", "25000"},
                                          {"prix_achat", "18000"}},
                                         Picture{"ventilo.jpg", "image/jpeg", jpeg_bytes(5000)});
  ASSERT_EQ(created.status, 201) << created.raw;
  const std::int64_t id = created.body["id"];

  const auto catalogue = service_.get("/api/produits", admin_);
  // The created product is found in the full catalogue by part of its name.
  const auto found = std::find_if(catalogue.body.begin(), catalogue.body.end(), [](const json& p) {
    return p["nom"].get<std::string>().find("Ventilateur") != std::string::npos;
  });
  ASSERT_NE(found, catalogue.body.end());
  EXPECT_EQ((*found)["categorie"]["nom"], "Électroménager");

  // A count of 8 against a stock of 10 writes a retrait of 2, described as the reason, a dash and
  // the note, and credited to the owner.
  const auto adjusted = service_.post("/api/stocks/adjustment",
                                      {{"produit_id", id},
                                       {"quantite_physique", 8},
                                       {"motif", "Casse / Avarie"},
                                       {"note", "Deux hélices cassées"}},
                                      admin_);
  ASSERT_EQ(adjusted.status, 200) << adjusted.raw;
  const json moves = sheet(id, admin_)["inventaires"];
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0]["type"], "retrait");
  EXPECT_EQ(moves[0]["quantite"], 2);
  EXPECT_EQ(moves[0]["description"], "Casse / Avarie - Deux hélices cassées");
  EXPECT_EQ(moves[0]["user"]["name"], "Awa Diallo");

  const std::string path = "/api/produits/" + std::to_string(id);
  ASSERT_EQ(service_.request("DELETE", path, admin_).status, 200);
  // Restoring 8 into a trashed stock of 8 leaves the quantity as it is.
  ASSERT_EQ(service_.post(path + "/restore", {{"quantite", 8}}, admin_).status, 200);
  const json back = find_in_catalogue(service_, admin_, id);
  EXPECT_EQ(back["stock"]["quantite"], 8);
  EXPECT_EQ(sheet(id, admin_)["inventaires"].size(), 2u);  // same stock: no new movement
}

}  // namespace
}  // namespace tobaro::testing
