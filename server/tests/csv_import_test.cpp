// The catalogue's CSV import against the real service: a file of products created, the same
// file again changing nothing, updates setting the stock through a movement, the stock
// export's own layout read back, and every malformed file refused with its French reason and
// nothing imported.
#include <gtest/gtest.h>

#include "support/catalogue_calls.hpp"

namespace tobaro::testing {
namespace {

// The seven columns in the order the import requires; the refusal tests show that a missing or
// moved column rejects the whole file.
constexpr const char* kHeader =
    "nom;reference;prix_achat;prix_vente;prix_master;quantite;description";

// Fixture for the CSV import: each test gets its own service with an owner, an admin caller and a
// category that imported products go into unless another is given.
class CsvImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = service_.create_first_owner();
    admin_ = Caller{service_.login(owner_.email, owner_.password), owner_.boutique_id};
    outillage_ = service_.post("/api/categories", {{"nom", "Outillage"}}, admin_).body["id"];
  }

  // Sends the file as a multipart upload with the target category; passing 0 as the category uses
  // the fixture's own.
  ApiResponse import(const std::string& file, const Caller& caller, std::int64_t categorie = 0) {
    MultipartBody form;
    form.field("categorie_id", std::to_string(categorie ? categorie : outillage_));
    form.file("file", "produits.csv", "text/csv", file);
    return service_.send("POST", "/api/produits/import-csv", caller, form.content_type(),
                         form.body());
  }
  ApiResponse import(const std::string& file) { return import(file, admin_); }

  static std::string lines(const std::vector<std::string>& rows) {
    // Starts with the UTF-8 byte order mark and the header, and ends every line with CRLF, as a
    // spreadsheet saves it.
    std::string out = std::string("\xEF\xBB\xBF") + kHeader + "\r\n";
    for (const std::string& row : rows) out += row + "\r\n";
    return out;
  }

  // Searches the full product listing by exact name and returns json null when none matches, so
  // callers check is_null first.
  json product_named(const std::string& nom) {
    for (const json& p : service_.get("/api/produits", admin_).body) {
      if (p["nom"] == nom) return p;
    }
    return nullptr;
  }

  TestService service_;
  Owner owner_;
  Caller admin_;
  std::int64_t outillage_ = 0;
};

TEST_F(CsvImportTest, FiftyProductsImportedThenTheSameFileChangesNothing) {
  std::vector<std::string> rows;
  for (int i = 1; i <= 50; ++i) {
    // The purchase price is written with a space as the thousands separator, and the quoted
    // description contains the ";" separator, which must stay part of the field.
    rows.push_back("Clé plate n° " + std::to_string(i) + ";REF-CLE-" + std::to_string(i) +
                   ";1 500;2500;2200;" + std::to_string(i) + ";\"Acier; chromé\"");
  }
  const std::string file = lines(rows);
  const auto first = import(file);
  ASSERT_EQ(first.status, 200) << first.raw;
  EXPECT_EQ(first.message(),
            "Importation terminée : 50 produit(s) créé(s), 0 mis à jour, 0 inchangé(s).");
  const json cle = product_named("Clé plate n° 7");
  ASSERT_FALSE(cle.is_null());
  EXPECT_EQ(cle["reference"], "REF-CLE-7");
  EXPECT_EQ(cle["description"], "Acier; chromé");
  EXPECT_EQ(cle["categorie"]["nom"], "Outillage");
  EXPECT_EQ(cle["prix_master"], 2200);
  EXPECT_EQ(cle["stock"]["quantite"], 7);
  EXPECT_EQ(cle["stock"]["prix_achat"], 1500);
  EXPECT_EQ(cle["stock"]["prix_vente"], 2500);
  const auto sheet =
      service_.get("/api/produits/editProd/" + std::to_string(cle["id"].get<int>()), admin_);
  // The import's stock entry shows up as the product's latest inventory movement.
  EXPECT_EQ(sheet.body["inventaires"][0]["description"], "Import CSV");

  // The movement count and the number of distinct update times are recorded, so the second import
  // can prove it neither moved stock nor touched a row.
  const std::int64_t movements = count_rows(service_, "mouvements_stock");
  const std::string stamps =
      std::to_string(service_.sql_number("SELECT COUNT(DISTINCT updated_at) FROM produits"));
  const auto again = import(file);
  ASSERT_EQ(again.status, 200) << again.raw;
  EXPECT_EQ(again.message(),
            "Importation terminée : 0 produit(s) créé(s), 0 mis à jour, 50 inchangé(s).");
  EXPECT_EQ(count_rows(service_, "produits"), 50);
  EXPECT_EQ(count_rows(service_, "mouvements_stock"), movements);
  EXPECT_EQ(std::to_string(service_.sql_number("SELECT COUNT(DISTINCT updated_at) FROM produits")),
            stamps);
}

// Existing products are found by reference in any letter case first, then by name in any letter
// case, accents included.
TEST_F(CsvImportTest, ExistingProductsMatchedByReferenceThenNameAndTheirStockSet) {
  const std::int64_t marteau = create_product(service_, admin_, "Marteau 300g", "25", "5000",
                                              "3500", {{"reference", "REF-MART-01"}});
  const std::int64_t scie = create_product(service_, admin_, "Scie égoïne", "4", "8000", "6000");
  const auto done = import(lines({
      // Reference in another case, new name: the same product, renamed.
      "Marteau de menuisier 300g;ref-mart-01;3500;5500;4500;20;Manche en bois",
      // No reference: found by its name, whatever the case.
      "SCIE ÉGOÏNE;;6000;8000;0;9;",
      "Mètre ruban 5m;REF-METR-03;1500;2500;2200;40;",
  }));
  ASSERT_EQ(done.status, 200) << done.raw;
  EXPECT_EQ(done.message(),
            "Importation terminée : 1 produit(s) créé(s), 2 mis à jour, 0 inchangé(s).");
  const json m = find_in_catalogue(service_, admin_, marteau);
  EXPECT_EQ(m["nom"], "Marteau de menuisier 300g");
  EXPECT_EQ(m["stock"]["prix_vente"], 5500);
  EXPECT_EQ(m["prix_detail"], 5500);
  // Setting the stock from 25 to 20 is done by a "retrait" movement of 5, and the retail price
  // follows the new sale price.
  EXPECT_EQ(m["stock"]["quantite"], 20);
  const auto moves =
      service_.get("/api/produits/editProd/" + std::to_string(marteau), admin_).body["inventaires"];
  EXPECT_EQ(moves[0]["type"], "retrait");
  EXPECT_EQ(moves[0]["quantite"], 5);
  EXPECT_EQ(find_in_catalogue(service_, admin_, scie)["stock"]["quantite"], 9);
  EXPECT_EQ(count_rows(service_, "produits"), 3);
}

// The literal is split after the \xA0 and \x93 escapes because a C++ hex escape would otherwise
// take in the following hex digits "000" and "f".
TEST_F(CsvImportTest, CommaFilesWindows1252AndSpreadsheetNumbersAreRead) {
  // As an older spreadsheet program saves it: Windows-1252, commas, no-break spaces in the
  // figures, a decimal comma in a quantity, a line break inside a quoted description.
  const std::string file =
      "nom,reference,prix_achat,prix_vente,prix_master,quantite,description\r\n"
      "\"Pagne wax, 6 yards\",PAG-6,\"12\xA0"
      "000\",\"15 000\",0,\"2,5\",\"Motif \x93"
      "fleurs\x94\r\n"
      "coton\"\r\n";
  const auto done = import(file);
  ASSERT_EQ(done.status, 200) << done.raw;
  // The service reports the encoding it recognised, and the curly quotes come back as their
  // Unicode characters.
  EXPECT_EQ(done.body["encodage"], "windows-1252");
  const json pagne = product_named("Pagne wax, 6 yards");
  ASSERT_FALSE(pagne.is_null()) << service_.get("/api/produits", admin_).raw;
  EXPECT_EQ(pagne["stock"]["prix_achat"], 12000);
  EXPECT_EQ(pagne["stock"]["prix_vente"], 15000);
  // The decimal comma is read in a quantity, giving 2.5.
  EXPECT_EQ(pagne["stock"]["quantite"], 2.5);
  EXPECT_EQ(pagne["description"], "Motif \u201Cfleurs\u201D\r\ncoton");
}

TEST_F(CsvImportTest, TheStockExportLayoutIsReadBackWithoutChange) {
  const std::int64_t marteau = create_product(
      service_, admin_, "Marteau", "25", "5000", "3500",
      {{"reference", "REF-MART-01"}, {"prix_master", "4500"}, {"description", "Manche en bois"}});
  // A name with double quotes, which the export writes doubled inside a quoted field.
  create_product(service_, admin_, "Clou \"tête plate\"", "0", "50", "20");
  // A name a spreadsheet would take for a formula: the export guards it with an apostrophe.
  const std::int64_t promo = create_product(service_, admin_, "=Promo -10%", "0", "100", "80");
  // Below zero after sales recorded offline: the export shows it as it is.
  service_.sql("UPDATE stocks SET quantite_milliemes = -2000 WHERE produit_id = " +
               std::to_string(promo));
  // This is the export's own ten-column layout, with accented titles. Marteau's values work out as
  // 25 × 3 500 = 87 500, 25 × 5 000 = 125 000 and a margin of 37 500. The promo line gives -2 × 80
  // = -160, and products without a reference are written with a #PROD- placeholder.
  const std::string exported =
      "\xEF\xBB\xBF\"Référence\";\"Désignation\";\"Catégorie\";\"Stock Actuel (Unités)\";"
      "\"Prix Achat (FCFA)\";\"Prix Vente (FCFA)\";\"Valeur Stock Achat (FCFA)\";"
      "\"Valeur Stock Vente (FCFA)\";\"Marge Potentielle (FCFA)\";\"Statut Stock\"\r\n"
      "\"REF-MART-01\";\"Marteau\";\"Général\";25;3500;5000;87500;125000;37500;\"En stock\"\r\n"
      "\"#PROD-2\";\"Clou \"\"tête plate\"\"\";\"Général\";0;20;50;0;0;0;\"Rupture\"\r\n"
      "\"#PROD-3\";\"'=Promo -10%\";\"Général\";-2;80;100;-160;-200;-40;\"Rupture\"\r\n";
  const std::int64_t movements = count_rows(service_, "mouvements_stock");
  const auto done = import(exported);
  ASSERT_EQ(done.status, 200) << done.raw;
  // Reading the export back gives three unchanged products and no stock movement.
  EXPECT_EQ(done.message(),
            "Importation terminée : 0 produit(s) créé(s), 0 mis à jour, 3 inchangé(s).");
  EXPECT_EQ(count_rows(service_, "mouvements_stock"), movements);
  const json m = find_in_catalogue(service_, admin_, marteau);
  EXPECT_EQ(m["prix_master"], 4500);  // not in the export: kept
  EXPECT_EQ(m["description"], "Manche en bois");
  // Fields the export does not carry are kept, and the product stays in its category even though
  // the import targets another one.
  EXPECT_EQ(m["categorie"]["nom"], "Général");
}

TEST_F(CsvImportTest, MalformedFilesAreRefusedWithTheirReasonAndNothingImported) {
  create_product(service_, admin_, "Déjà là", "3", "1000", "800");
  struct Case {
    std::string name;
    std::string file;
    int status;
    std::string message;
    std::string error_part;
  };
  const std::string failed = "Échec de l'importation.";
  const std::string format = "Le format du fichier CSV n'est pas conforme.";
  const std::vector<Case> cases{
      {"colonne manquante",
       "nom;reference;prix_achat;prix_vente;quantite;description\r\nRiz;;1;2;3;\r\n", 422, format,
       "Colonne manquante : prix_master."},
      {"colonnes dans le désordre",
       "nom;reference;prix_vente;prix_achat;prix_master;quantite;description\r\n", 422, format,
       "Les colonnes ne sont pas dans l'ordre attendu."},
      {"mauvais séparateur",
       "nom\treference\tprix_achat\tprix_vente\tprix_master\tquantite\tdescription\r\n"
       "Riz\t\t1\t2\t3\t4\t\r\n",
       422, format, "Séparateur non reconnu : utilisez le point-virgule (;)."},
      {"guillemets cassés", lines({"Riz;;1000;1500;0;3;ok", "\"Huile;;900;1200;0;2;jamais fermé"}),
       422, format, "Ligne 3 : guillemet ouvert jamais fermé."},
      {"prix négatif", lines({"Riz;;1000;-1500;0;3;"}), 422, failed,
       "Ligne 2 : prix_vente « -1500 » n'est pas un montant valide"},
      {"texte dans un nombre", lines({"Riz;;1000;1500;0;3;", "Huile;;900;1200;0;douze;"}), 422,
       failed, "Ligne 3 : quantite « douze » n'est pas une quantité valide"},
      {"nom manquant", lines({"Riz;;1000;1500;0;3;", ";REF-X;900;1200;0;2;"}), 422, failed,
       "Ligne 3 : le nom du produit est obligatoire."},
      {"colonnes en trop", lines({"Riz;;1000;1500;0;3;desc;en trop"}), 422, failed,
       "Ligne 2 : 8 colonne(s) au lieu de 7."},
      {"prix en centimes", lines({"Riz;;1000,50;1500;0;3;"}), 422, failed,
       "Ligne 2 : prix_achat « 1000,50 »"},
      {"fichier vide", "", 422, failed, "Le fichier sélectionné est vide."},
      {"lignes blanches", "\r\n  \r\n\r\n", 422, failed, "Le fichier sélectionné est vide."},
      {"en-tête seul", lines({}), 422, failed,
       "Le fichier ne contient aucun produit après la ligne d'en-tête."},
      {"fichier de 20 Mo", lines({"Riz;;1000;1500;0;3;" + std::string(20'000'000, 'x')}), 413,
       "Le fichier dépasse la taille maximale autorisée (5 Mo). Découpez-le en plusieurs "
       "fichiers.",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto refused = import(c.file);
    EXPECT_EQ(refused.status, c.status) << refused.raw.substr(0, 400);
    EXPECT_EQ(refused.message(), c.message);
    // The detailed reason only has to contain the expected text, since some messages continue
    // after it.
    if (!c.error_part.empty()) {
      EXPECT_NE(refused.body["error"].get<std::string>().find(c.error_part), std::string::npos)
          << refused.body["error"];
    }
    // Every refusal leaves only the product created before the cases.
    EXPECT_EQ(count_rows(service_, "produits"), 1);
  }
  // Several bad lines are all listed, each with its number.
  const auto many = import(lines({"A;;x;1;0;1;", "B;;1;1;0;1;", "C;;1;1;0;-4;"}));
  ASSERT_EQ(many.status, 422) << many.raw;
  ASSERT_EQ(many.body["lignes"].size(), 2u);
  EXPECT_EQ(many.body["lignes"][0]["ligne"], 2);
  EXPECT_EQ(many.body["lignes"][1]["ligne"], 4);
  EXPECT_EQ(count_rows(service_, "produits"), 1);
}

TEST_F(CsvImportTest, PricesOfExistingProductsNeedTheRightAndTheCategoryMustBeTheShops) {
  create_product(service_, admin_, "Marteau", "25", "5000", "3500");
  service_.create_user("gerant@exemple.com", "gestionnaire", owner_.boutique_id);
  const Caller gerant{service_.login("gerant@exemple.com", "secret-123"), owner_.boutique_id};
  const std::int64_t movements = count_rows(service_, "mouvements_stock");

  // A new product and a stock count pass; a changed price on an existing product does not,
  // and takes the whole file with it.
  const auto refused =
      import(lines({"Tenaille;;1000;1500;0;3;", "Marteau;;3500;6000;0;25;"}), gerant);
  EXPECT_EQ(refused.status, 422) << refused.raw;
  EXPECT_NE(refused.body["error"].get<std::string>().find("Ligne 3 : les prix de « Marteau »"),
            std::string::npos);
  EXPECT_EQ(count_rows(service_, "produits"), 1);
  EXPECT_EQ(count_rows(service_, "mouvements_stock"), movements);
  // The same prices with a new count: fine without the right (the cost is not his to see).
  const auto counted = import(lines({"Tenaille;;1000;1500;0;3;", "Marteau;;0;5000;0;30;"}), gerant);
  EXPECT_EQ(counted.status, 200) << counted.raw;

  const std::int64_t other_shop = service_.create_shop(owner_.email, "Annexe");
  // The category taken here belongs to another shop of the same owner, and the import refuses it.
  const std::int64_t foreign = service_.sql_number(
      "SELECT id FROM categories WHERE boutique_id = " + std::to_string(other_shop));
  const auto wrong_category = import(lines({"Pince;;1;2;0;1;"}), admin_, foreign);
  EXPECT_EQ(wrong_category.status, 422) << wrong_category.raw;
  EXPECT_EQ(wrong_category.message(), "La catégorie choisie n'existe pas dans cette boutique.");

  service_.create_user("caisse@exemple.com", "vendeur", owner_.boutique_id);
  const Caller vendeur{service_.login("caisse@exemple.com", "secret-123"), owner_.boutique_id};
  // A seller may not import at all: 403 before the file is read.
  EXPECT_EQ(import(lines({"Pince;;1;2;0;1;"}), vendeur).status, 403);
}

}  // namespace
}  // namespace tobaro::testing
