// Every write path, interrupted at each of its steps: a trigger makes one statement fail inside
// the call's transaction, and whatever the call had written before that step must be gone, on
// disk as in the database, and the same call sent again must go through (no idempotency key,
// unique name or picture left behind to block it).
//
// A later write path adds a row to the table below. The uninterrupted call records which tables
// it wrote, and a row that forgets one of its steps fails: the table cannot fall behind the code.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>

#include "support/catalogue_calls.hpp"
#include "support/sale_records.hpp"

namespace tobaro::testing {
namespace {

namespace fs = std::filesystem;

// One statement a write path runs: `column` narrows an UPDATE to the statements that set it.
struct Step {
  // Table named in the trigger that interrupts the step and matched against what the uninterrupted
  // call wrote.
  std::string table;
  // One of the three statements that SQLite triggers fire on. It is pasted as-is into both the
  // fault trigger and the description.
  std::string operation;  // INSERT, UPDATE or DELETE
  // Left empty, the fault fires on any statement of that kind on the table. Set, for example to
  // "updated_at", it becomes BEFORE UPDATE OF updated_at, which fires only for an UPDATE whose SET
  // names that column.
  std::string column = {};
};

// What the paths work on, in the shop every path gets a fresh copy of.
struct World {
  // Signed-in owner of the furnished shop; most paths call as this caller.
  Caller admin;
  std::int64_t riz = 0;
  std::int64_t sel = 0;
  std::int64_t trashed = 0;
  std::int64_t boissons = 0;
  std::int64_t old_year = 0;
  // furnish() stays zero when it stops before creating the nature, which the test checks before
  // using the shop.
  std::int64_t nature = 0;
  std::int64_t annexe = 0;   // a second shop of the owner's
  std::int64_t vendeur = 0;  // a cashier of the shop, signed in
  // The cashier's own session, needed by the path that edits one's own profile.
  Caller vendeur_session;
  std::int64_t vente = 0;        // a cash sale of 3 Sel
  std::int64_t credit_sale = 0;  // 1 000 F of salt owed by a customer
  std::int64_t proforma = 0;     // 600 F of salt, quoted
  std::int64_t client = 0;       // a customer without any purchase
  std::int64_t credit_year = 0;  // 2020, which holds the credit sale
  std::int64_t sous_compte = 0;  // a sub-account of the shop's, without entries
};

struct WritePath {
  std::string key;  // the test's name
  std::string name;
  // Called once per step with a fault in place, then once more uninterrupted, on the same service
  // and with the same World. It must therefore send the same body each time: identical idempotency
  // keys and offline ids let any leftover surface as a duplicate.
  std::function<ApiResponse(TestService&, const World&)> send;
  // The uninterrupted call must answer with this status.
  int status;  // of the uninterrupted call
  // Interrupted one at a time, in this order. The (table, operation) pairs must also equal what
  // the uninterrupted call writes; column narrowing is ignored in that comparison.
  std::vector<Step> steps;
  // Set, the path runs on a brand-new service instead of a copy of the furnished shop.
  bool fresh_database = false;   // no owner yet: the first start
  // Set, both the interrupted and the full calls answer 200, and success or failure is read from
  // "synced" and "errors".
  bool reports_in_body = false;  // the offline drain answers 200 and lists what failed
};

// Test listings name a path by its key, not by its bytes.
void PrintTo(const WritePath& path, std::ostream* out) { *out << path.key; }

// Everything a write could leave behind: each table's rows and the files under the storage
// folder. Two tables stay out: the sessions (any authenticated call moves their last-use
// stamps) and the sign-in attempts, which a password check counts in writes of their own,
// before and outside the call's transaction, so that a failed guess stays counted whatever
// happens to the call afterwards.
using Snapshot = std::map<std::string, std::vector<std::string>>;

// Each row of `query` as one string, its values with their storage class (1 and '1' differ).
std::vector<std::string> read_rows(TestService& service, const std::string& query) {
  // A separate read-only connection sees only what the service committed to the file, not its open
  // transaction.
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(service.database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed before throwing.
    sqlite3_close(db);
    throw std::runtime_error("database not readable");
  }
  // Waits up to 5000 ms instead of failing at once while the service holds a lock.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, query.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    const std::string error = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error("query failed: " + error);
  }
  std::vector<std::string> out;
  // Reading stops at the first result that is not a row.
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      // The 0x1f byte separates columns within one row string.
      if (i > 0) row += '\x1f';
      // The type code comes first: integer 1 reads "1:1", text '1' reads "3:1" and NULL reads
      // "5:".
      row += std::to_string(sqlite3_column_type(s, i)) + ':';
      // sqlite3_column_blob gives the raw bytes for any type, and a null pointer for NULL. Calling
      // it before sqlite3_column_bytes is the order SQLite documents for getting a correct length.
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, i));
      row.append(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
    }
    out.push_back(std::move(row));
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// A text value as read_rows gives it.
std::string text_of(const std::string& value) { return value.substr(value.find(':') + 1); }

Snapshot snapshot(TestService& service) {
  Snapshot result;
  // Unlike user_tables, this list keeps sqlite_sequence, so a leftover autoincrement counter also
  // counts as a difference.
  for (const std::string& table :
       read_rows(service,
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT IN "
                 "('access_tokens', 'connexion_echecs')")) {
    const std::string name = text_of(table);
    auto content = read_rows(service, "SELECT * FROM \"" + name + "\"");
    // SELECT * has no guaranteed row order, so rows are sorted to compare tables by content alone.
    std::sort(content.begin(), content.end());
    result[name] = std::move(content);
  }
  // Storage files share the map with the tables under this key, as paths relative to the storage
  // folder.
  std::vector<std::string>& files = result["<fichiers>"];
  std::error_code ec;
  // The error_code overloads never throw. A missing storage folder gives an empty list, and the
  // first error ends the walk.
  for (auto it = fs::recursive_directory_iterator(service.storage(), ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    files.push_back(fs::relative(it->path(), service.storage()).string());
  }
  std::sort(files.begin(), files.end());
  return result;
}

// The tables whose content differs, with their row counts: empty when nothing moved.
std::string differences(const Snapshot& before, const Snapshot& after) {
  // The union of both sides' names, so a table that appears or vanishes also shows.
  std::set<std::string> names;
  for (const auto& [name, rows] : before) names.insert(name);
  for (const auto& [name, rows] : after) names.insert(name);
  std::string out;
  for (const std::string& name : names) {
    const auto a = before.find(name);
    const auto b = after.find(name);
    const std::vector<std::string> none;
    const auto& rows_a = a == before.end() ? none : a->second;
    const auto& rows_b = b == after.end() ? none : b->second;
    // Tables with equal counts but changed rows are listed too, for example "stocks (2 -> 2
    // lignes) ".
    if (rows_a != rows_b) {
      out += name + " (" + std::to_string(rows_a.size()) + " -> " + std::to_string(rows_b.size()) +
             " lignes) ";
    }
  }
  return out;
}

std::vector<std::string> user_tables(TestService& service) {
  std::vector<std::string> names;
  for (const std::string& row : read_rows(
           service,
           "SELECT name FROM sqlite_master WHERE type = 'table' "
           "AND name NOT IN ('access_tokens', 'connexion_echecs') AND name NOT LIKE 'sqlite_%'")) {
    names.push_back(text_of(row));
  }
  return names;
}

// Runs `send` with every table (sessions aside) noting what it writes; answers the
// (table, operation) pairs written, and the answer through `answer`.
std::set<std::pair<std::string, std::string>> written_by(TestService& service,
                                                         const std::function<ApiResponse()>& send,
                                                         ApiResponse& answer) {
  // The table list is read before the journal table is created, so the journal never gets triggers
  // of its own.
  const std::vector<std::string> tables = user_tables(service);
  std::string install = "CREATE TABLE journal_des_ecritures (nom TEXT, operation TEXT);";
  std::string remove;
  for (const std::string& table : tables) {
    for (const char* op : {"INSERT", "UPDATE", "DELETE"}) {
      // One AFTER trigger per table and operation, for example journal_ventes_INSERT. Statements
      // rolled back by the service take their journal rows with them, so only committed writes are
      // counted.
      const std::string trigger = "journal_" + table + "_" + op;
      install += "CREATE TRIGGER " + trigger + " AFTER " + op + " ON " + table +
                 " BEGIN INSERT INTO journal_des_ecritures VALUES ('" + table + "', '" + op +
                 "'); END;";
      remove += "DROP TRIGGER " + trigger + ";";
    }
  }
  service.sql(install);
  answer = send();
  std::set<std::pair<std::string, std::string>> written;
  for (const std::string& row :
       read_rows(service, "SELECT DISTINCT nom || ' ' || operation FROM journal_des_ecritures")) {
    const std::string entry = text_of(row);
    const auto space = entry.find(' ');
    written.emplace(entry.substr(0, space), entry.substr(space + 1));
  }
  // The triggers and the journal are dropped so that later calls and snapshots do not see them.
  service.sql(remove + "DROP TABLE journal_des_ecritures;");
  return written;
}

std::string describe(const Step& step) {
  // {"stocks", "UPDATE", "prix_vente"} gives "UPDATE OF prix_vente ON stocks", the same clause
  // that the fault trigger uses.
  return step.operation + (step.column.empty() ? "" : " OF " + step.column) + " ON " + step.table;
}

json sale_body(const World& w, const json& extra = json::object()) {
  // Each cart line carries a copy of the product, with stock 999, so only the server's own stock
  // figures decide.
  const auto line = [](std::int64_t id, std::int64_t prix, int quantite) {
    return cart_line({{"id", id}, {"nom", "copie"}, {"stock", {{"quantite", 999}}}}, prix,
                     quantite);
  };
  // Two Riz at 1500 and one Sel at 200, so the total is 2 × 1500 + 200 = 3200.
  json body = cash_sale({line(w.riz, 1500, 2), line(w.sel, 200, 1)}, 3200, utc_now("%Y-%m-%d"));
  body.update({{"client_nom", "Awa"}, {"client_numero", "70 00 00 01"}});
  // Applied last, so an entry of `extra` such as type_paiement replaces the default.
  body.update(extra);
  return body;
}

Picture picture(std::size_t size) { return Picture{"photo.png", "image/png", png_bytes(size)}; }

// A recorded sale: the stock taken, the sale, its lines and invoice, the customer, the piece
// number (the shop's sales journal already has one this year), the balanced entry and the
// sale's link in the sales journal.
const std::vector<Step> kSaleSteps{
    {"stocks", "UPDATE"},          {"mouvements_stock", "INSERT"}, {"ventes", "INSERT"},
    {"detail_ventes", "INSERT"},   {"factures", "INSERT"},         {"clients", "INSERT"},
    {"piece_sequences", "UPDATE"}, {"ecritures", "INSERT"},        {"ecriture_lignes", "INSERT"},
    {"journal_ventes", "INSERT"},  {"recherche_mots", "INSERT"},
};

// Built once on first use; ValuesIn copies the entries into the test parameters.
const std::vector<WritePath>& write_paths() {
  static const std::vector<WritePath> paths{
      {"vente", "vente",
       [](TestService& s, const World& w) {
         // Each path runs on its own copy of the shop, so reusing an offline_id across paths
         // cannot clash.
         return s.post("/api/ventes", sale_body(w, {{"offline_id", "off_vente_1"}}), w.admin);
       },
       201, kSaleSteps},
      {"vente_credit", "vente à crédit",
       [](TestService& s, const World& w) {
         return s.post("/api/ventes",
                       sale_body(w, {{"offline_id", "off_vente_1"},
                                     {"type_paiement", "credit"},
                                     {"moyen_paiement", "credit"},
                                     {"montant_recu", 0}}),
                       w.admin);
       },
       201, kSaleSteps},
      {"vente_hors_ligne", "vente hors ligne",
       [](TestService& s, const World& w) {
         // The drain answers 200 even when the sale fails, which is why this path sets
         // reports_in_body.
         return s.post("/api/ventes/sync-offline",
                       {{"ventes", {sale_body(w, {{"offline_id", "off_1"}})}}}, w.admin);
       },
       200, kSaleSteps, false, true},
      {"retour_vente",
       "retour sur vente",
       [](TestService& s, const World& w) {
         const auto entry = [](std::int64_t id, int quantite, std::int64_t prix) {
           return json{{"produit", {{"id", id}}},
                       {"quantite", quantite},
                       {"prix_unitaire", prix},
                       {"remise", 0}};
         };
         // Takes back one Sel at 200 from the furnished cash sale of 3 Sel.
         return s.post("/api/retourvente",
                       {{"vente_id", w.vente},
                        {"produits", {entry(w.sel, 1, 200)}},
                        {"montant_total", 200},
                        {"remise", 0},
                        {"idempotency_key", "retour-1"}},
                       w.admin);
       },
       200,
       {{"ventes", "UPDATE", "updated_at"},
        {"retours_vente", "INSERT"},
        {"retour_lignes", "INSERT"},
        {"detail_ventes", "UPDATE"},
        {"stocks", "UPDATE"},
        {"mouvements_stock", "INSERT"},
        {"ventes", "UPDATE", "montant_total"},
        {"mouvements_caisse", "INSERT"},
        {"piece_sequences", "UPDATE"},
        {"ecritures", "INSERT"},
        {"ecriture_lignes", "INSERT"},
        {"retours_vente", "UPDATE"},
        {"journal_ventes", "INSERT"}}},
      {"annulation_vente",
       "annulation de vente",
       [](TestService& s, const World& w) {
         // Cancels that same cash sale.
         return s.post("/api/annulevente/" + std::to_string(w.vente), json::object(), w.admin);
       },
       200,
       {{"ventes", "UPDATE", "updated_at"},
        {"retours_vente", "INSERT"},
        {"ventes", "UPDATE", "statut"},
        {"stocks", "UPDATE"},
        {"mouvements_stock", "INSERT"},
        {"mouvements_caisse", "INSERT"},
        {"piece_sequences", "UPDATE"},
        {"ecritures", "INSERT"},
        {"ecriture_lignes", "INSERT"},
        {"retours_vente", "UPDATE"},
        {"journal_ventes", "INSERT"}}},
      {"reapprovisionnement",
       "réapprovisionnement",
       [](TestService& s, const World& w) {
         const auto line = [](std::int64_t id, int quantite) {
           return json{{"produit_id", id},
                       {"produit", "x"},
                       {"quantite", quantite},
                       {"prix_achat", 1},
                       {"prix_vente", 1}};
         };
         // Two lines, so stocks and movements are written more than once within the one call.
         return s.post(
             "/api/reappro",
             {{"produits", {line(w.riz, 5), line(w.sel, 2)}}, {"idempotency_key", "reappro-1"}},
             w.admin);
       },
       201,
       {{"reapprovisionnements", "INSERT"},
        {"stocks", "UPDATE", "quantite_milliemes"},
        {"mouvements_stock", "INSERT"},
        {"stocks", "UPDATE", "date_reapprovisionnement"},
        {"reapprovisionnements", "UPDATE"},
        {"piece_sequences", "INSERT"},
        {"ecritures", "INSERT"},
        {"ecriture_lignes", "INSERT"},
        {"cles_idempotence", "INSERT"}}},
      {"regularisation",
       "régularisation de stock",
       [](TestService& s, const World& w) {
         // Counts 7.5 Riz against the 10 the shop was given, so the adjustment books a fractional
         // shortfall of 2.5.
         return s.post("/api/stocks/adjustment",
                       {{"produit_id", w.riz},
                        {"quantite_physique", 7.5},
                        {"motif", "Vol / Perte non expliquée"},
                        {"note", "PV d'inventaire"},
                        {"idempotency_key", "compte-1"}},
                       w.admin);
       },
       200,
       {{"stocks", "UPDATE"},
        {"mouvements_stock", "INSERT"},
        {"piece_sequences", "INSERT"},
        {"ecritures", "INSERT"},
        {"ecriture_lignes", "INSERT"},
        {"cles_idempotence", "INSERT"}}},
      {"transfert",
       "transfert entre boutiques",
       [](TestService& s, const World& w) {
         // Moves 2 Riz to the second shop. Its steps insert a product and a stock line there as
         // well as the transfer.
         return s.post("/api/transferts",
                       {{"boutique_dest_id", w.annexe},
                        {"note", "Par le car de 8 h"},
                        {"offline_id", "trf_1"},
                        {"articles", {{{"produit_id", w.riz}, {"quantite", 2}}}}},
                       w.admin);
       },
       201,
       {{"transferts", "INSERT"},
        {"stocks", "UPDATE"},
        {"mouvements_stock", "INSERT"},
        {"produits", "INSERT"},
        {"recherche_mots", "INSERT"},
        {"stocks", "INSERT"},
        {"transfert_lignes", "INSERT"}}},
      {"import_csv",
       "import CSV du catalogue",
       [](TestService& s, const World& w) {
         MultipartBody form;
         form.field("categorie_id", std::to_string(w.boissons));
         // The import file starts with a byte-order mark, uses semicolons and CRLF line ends, and
         // quotes a description that contains a semicolon. Riz already exists and is updated;
         // Huile 1 L is new and is inserted.
         form.file("file", "produits.csv", "text/csv",
                   "\xEF\xBB\xBFnom;reference;prix_achat;prix_vente;prix_master;quantite;"
                   "description\r\nRiz;;1000;1600;0;12;\r\n"
                   "Huile 1 L;HUI-1;900;1200;0;5;\"Bouteille; plastique\"\r\n");
         return s.send("POST", "/api/produits/import-csv", w.admin, form.content_type(),
                       form.body());
       },
       200,
       {{"produits", "UPDATE"},
        {"recherche_mots", "DELETE"},
        {"recherche_mots", "INSERT"},
        {"stocks", "UPDATE", "prix_vente"},
        {"stocks", "UPDATE", "quantite_milliemes"},
        {"mouvements_stock", "INSERT"},
        {"produits", "INSERT"},
        {"stocks", "INSERT"}}},
      {"creation_produit",
       "création de produit avec image",
       [](TestService& s, const World& w) {
         // The picture's fichiers row is written first, and the snapshot also walks the storage
         // folder, so a picture file left after a later fault would show.
         return send_product_form(s, w.admin, "/api/produits",
                                  {{"nom", "Huile 1 L"},
                                   {"quantite", "12"},
                                   {"prix_vente", "1200"},
                                   {"prix_achat", "900"},
                                   {"offline_id", "off_produit_1"}},
                                  picture(96));
       },
       201,
       {{"fichiers", "INSERT"},
        {"produits", "INSERT"},
        {"stocks", "INSERT"},
        {"recherche_mots", "INSERT"},
        {"stocks", "UPDATE"},
        {"mouvements_stock", "INSERT"}}},
      {"modification_produit",
       "modification de produit avec image",
       [](TestService& s, const World& w) {
         // Riz already has a picture, so replacing it deletes the old fichiers row after inserting
         // the new one.
         return send_product_form(s, w.admin, "/api/produits/" + std::to_string(w.riz),
                                  {{"nom", "Riz parfumé"},
                                   {"quantite", "8"},
                                   {"quantite_initiale", "10"},
                                   {"prix_vente", "1600"},
                                   {"prix_achat", "1100"}},
                                  picture(128));
       },
       200,
       {{"fichiers", "INSERT"},
        {"produits", "UPDATE"},
        {"recherche_mots", "DELETE"},
        {"recherche_mots", "INSERT"},
        {"fichiers", "DELETE"},
        {"stocks", "UPDATE", "prix_vente"},
        {"stocks", "UPDATE", "quantite_milliemes"},
        {"mouvements_stock", "INSERT"}}},
      {"suppression_produit",
       "suppression de produit",
       [](TestService& s, const World& w) {
         // The steps record this deletion as an UPDATE of produits plus the removal of its search
         // words.
         return s.request("DELETE", "/api/produits/" + std::to_string(w.riz), w.admin);
       },
       200,
       {{"produits", "UPDATE"}, {"recherche_mots", "DELETE"}}},
      {"restauration_produit",
       "restauration de produit",
       [](TestService& s, const World& w) {
         // Brings the trashed product back with a quantity of 2, which writes a stock movement.
         return s.post("/api/produits/" + std::to_string(w.trashed) + "/restore", {{"quantite", 2}},
                       w.admin);
       },
       200,
       {{"produits", "UPDATE"},
        {"recherche_mots", "INSERT"},
        {"stocks", "UPDATE"},
        {"mouvements_stock", "INSERT"}}},
      {"creation_categorie",
       "création de catégorie",
       [](TestService& s, const World& w) {
         return s.post("/api/categories", {{"nom", "Épicerie"}, {"offline_id", "off_cat_1"}},
                       w.admin);
       },
       201,
       {{"categories", "INSERT"}}},
      {"modification_categorie",
       "modification de catégorie",
       [](TestService& s, const World& w) {
         return s.request("PUT", "/api/categories/" + std::to_string(w.boissons), w.admin,
                          json{{"nom", "Boissons fraîches"}});
       },
       200,
       {{"categories", "UPDATE"}}},
      {"suppression_categorie",
       "suppression de catégorie",
       [](TestService& s, const World& w) {
         // The steps record this deletion as an UPDATE of categories.
         return s.request("DELETE", "/api/categories/" + std::to_string(w.boissons), w.admin);
       },
       200,
       {{"categories", "UPDATE"}}},
      {"premier_proprietaire",
       "premier propriétaire",
       [](TestService& s, const World&) {
         // No caller: the owner is created on an empty database, which fresh_database provides.
         return s.post("/api/setup/owner", {{"name", "Awa Diallo"},
                                            {"email", "proprietaire@exemple.com"},
                                            {"password", "motdepasse-1"},
                                            {"nom", "Boutique Centre"},
                                            {"nature_id", 1}});
       },
       201,
       {{"accounts", "INSERT"},
        {"boutiques", "INSERT"},
        {"annees_vente", "INSERT"},
        {"categories", "INSERT"},
        {"users", "INSERT"}},
       true},
      {"creation_exercice",
       "création d'exercice",
       [](TestService& s, const World& w) {
         // 2021 is created inactive.
         return s.post("/api/anneeVente", {{"annee", 2021}, {"is_active", false}}, w.admin);
       },
       201,
       {{"annees_vente", "INSERT"}}},
      {"cloture_exercice",
       "clôture d'exercice",
       [](TestService& s, const World& w) {
         // Toggles the active 2019 year created by furnish().
         return s.request("PATCH",
                          "/api/anneeVente/" + std::to_string(w.old_year) + "/toggle-status",
                          w.admin, json::object());
       },
       200,
       {{"annees_vente", "UPDATE"}}},
      {"suppression_exercice",
       "suppression d'exercice",
       [](TestService& s, const World& w) {
         return s.request("DELETE", "/api/anneeVente/" + std::to_string(w.old_year), w.admin);
       },
       200,
       {{"annees_vente", "DELETE"}}},
      {"cloture_exercice_report",
       "clôture d'exercice avec report à nouveau",
       [](TestService& s, const World& w) {
         // Toggling 2020, the year holding the open credit sale, also creates a year and books an
         // opening entry.
         return s.request("PATCH",
                          "/api/anneeVente/" + std::to_string(w.credit_year) + "/toggle-status",
                          w.admin, json::object());
       },
       200,
       {{"annees_vente", "UPDATE"},
        {"annees_vente", "INSERT"},
        {"piece_sequences", "INSERT"},
        {"ecritures", "INSERT"},
        {"ecriture_lignes", "INSERT"}}},
      {"creation_sous_compte",
       "création d'un sous-compte",
       [](TestService& s, const World& w) {
         // 571102 differs from the 571101 account that furnish() already created.
         return s.post("/api/comptabilite/comptes",
                       {{"numero", "571102"},
                        {"libelle", "Caisse 2"},
                        {"classe", 5},
                        {"type", "actif"},
                        {"sens_normal", "debit"}},
                       w.admin);
       },
       201,
       {{"comptes", "INSERT"}}},
      {"suppression_sous_compte",
       "suppression d'un sous-compte",
       [](TestService& s, const World& w) {
         // The account has no entries, so deleting it removes the row itself.
         return s.request("DELETE", "/api/comptabilite/comptes/" + std::to_string(w.sous_compte),
                          w.admin);
       },
       200,
       {{"comptes", "DELETE"}}},
      {"ecriture_manuelle",
       "écriture manuelle",
       [](TestService& s, const World& w) {
         // A balanced 5000 debit / 5000 credit entry. The second account is the shared 104 account
         // (boutique_id NULL), looked up at each call.
         return s.post("/api/comptabilite/ecritures",
                       {{"journal_code", "OD"},
                        {"date_ecriture", utc_now("%Y-%m-%d")},
                        {"libelle", "Apport personnel"},
                        {"lignes",
                         {{{"compte_id", w.sous_compte}, {"debit", 5000}, {"credit", 0}},
                          {{"compte_id", s.sql_number("SELECT id FROM comptes WHERE numero = "
                                                      "'104' AND boutique_id IS NULL")},
                           {"debit", 0},
                           {"credit", 5000}}}},
                        {"idempotency_key", "apport-1"}},
                       w.admin);
       },
       201,
       {{"piece_sequences", "INSERT"},
        {"ecritures", "INSERT"},
        {"ecriture_lignes", "INSERT"},
        {"ecritures", "UPDATE", "cle_idempotence"}}},
      {"creation_nature",
       "création de nature",
       [](TestService& s, const World& w) {
         return s.post("/api/natures",
                       {{"name", "Quincaillerie"}, {"config", {{"units", {"pièce"}}}}}, w.admin);
       },
       201,
       {{"natures", "INSERT"}}},
      {"modification_nature",
       "modification de nature",
       [](TestService& s, const World& w) {
         return s.request("PUT", "/api/natures/" + std::to_string(w.nature), w.admin,
                          json{{"name", "Pharmacie de garde"}});
       },
       200,
       {{"natures", "UPDATE"}}},
      {"suppression_nature",
       "suppression de nature",
       [](TestService& s, const World& w) {
         return s.request("DELETE", "/api/natures/" + std::to_string(w.nature), w.admin);
       },
       200,
       {{"natures", "DELETE"}}},
      {"creation_boutique",
       "création de boutique",
       [](TestService& s, const World& w) {
         // The logo is passed inline as a data URL.
         return s.post("/api/boutiques",
                       {{"nom", "Boutique Sud"},
                        {"nature_id", 1},
                        {"logo", "data:image/png;base64,iVBORw0KGgoAAAAA"}},
                       w.admin);
       },
       201,
       {{"boutiques", "INSERT"}, {"annees_vente", "INSERT"}, {"categories", "INSERT"}}},
      {"boutique_avec_gerant",
       "boutique avec son gérant",
       [](TestService& s, const World& w) {
         return s.post("/api/boutiques/store-with-manager",
                       {{"boutique", {{"nom", "Boutique Nord"}, {"nature_id", 1}}},
                        {"manager",
                         {{"name", "Mariam Traoré"},
                          {"email", "gerant@exemple.com"},
                          {"password", "gerant1"}}}},
                       w.admin);
       },
       201,
       {{"boutiques", "INSERT"},
        {"annees_vente", "INSERT"},
        {"categories", "INSERT"},
        {"users", "INSERT"}}},
      {"modification_boutique",
       "modification de boutique",
       [](TestService& s, const World& w) {
         return s.request("PUT", "/api/boutiques/" + std::to_string(w.annexe), w.admin,
                          json{{"nom", "Annexe Marché"}, {"footer_facture", "Merci !"}});
       },
       200,
       {{"boutiques", "UPDATE"}}},
      {"blocage_boutique",
       "blocage de boutique",
       [](TestService& s, const World& w) {
         return s.request("POST", "/api/boutiques/" + std::to_string(w.annexe) + "/toggle-status",
                          w.admin, json::object());
       },
       200,
       {{"boutiques", "UPDATE"}}},
      {"suppression_boutique",
       "suppression de boutique",
       [](TestService& s, const World& w) {
         return s.request("DELETE", "/api/boutiques/" + std::to_string(w.annexe), w.admin);
       },
       200,
       {{"boutiques", "UPDATE"}}},
      {"creation_utilisateur",
       "création d'utilisateur",
       [](TestService& s, const World& w) {
         // Creates a user in the owner's shop, with the comptable role and one permission.
         return s.post("/api/register",
                       {{"name", "Moussa Traoré"},
                        {"email", "moussa@exemple.com"},
                        {"role", "comptable"},
                        {"boutique_id", *w.admin.shop},
                        {"permissions", {{"can_reappro", true}}},
                        {"password", "secret-123"}},
                       w.admin);
       },
       201,
       {{"users", "INSERT"}}},
      {"modification_utilisateur",
       "modification d'utilisateur",
       [](TestService& s, const World& w) {
         return s.request(
             "PUT", "/api/user/" + std::to_string(w.vendeur), w.admin,
             json{{"name", "Awa Traoré"}, {"role", "comptable"}, {"password", "nouveau-123"}});
       },
       200,
       {{"users", "UPDATE"}}},
      {"blocage_utilisateur",
       "blocage d'utilisateur",
       [](TestService& s, const World& w) {
         return s.post("/api/user/" + std::to_string(w.vendeur) + "/toggle-status", json::object(),
                       w.admin);
       },
       200,
       {{"users", "UPDATE"}}},
      {"suppression_utilisateur",
       "suppression d'utilisateur",
       [](TestService& s, const World& w) {
         return s.request("DELETE", "/api/user/" + std::to_string(w.vendeur), w.admin);
       },
       200,
       {{"users", "UPDATE"}}},
      {"modification_profil",
       "modification de son profil",
       [](TestService& s, const World& w) {
         // Sent with the cashier's own session. current_password is the one set in furnish().
         return s.request("PUT", "/api/profil/" + std::to_string(w.vendeur), w.vendeur_session,
                          json{{"nom", "Awa Diop"},
                               {"email", "awa.diop@exemple.com"},
                               {"password", "nouveau-mdp-1"},
                               {"current_password", "secret-123"}});
       },
       200,
       {{"users", "UPDATE"}}},
      {"versement_credit",
       "versement sur une vente à crédit",
       [](TestService& s, const World& w) {
         // Pays 400 of the 1 000 F owed on the furnished credit sale.
         return s.post("/api/credits/payments",
                       {{"vente_id", w.credit_sale},
                        {"montant", 400},
                        {"mode_paiement", "Espèces"},
                        {"notes", "Reçu 1"},
                        {"idempotency_key", "versement_1"}},
                       w.admin);
       },
       201,
       {{"ventes", "UPDATE"},
        {"paiements_credit", "INSERT"},
        {"piece_sequences", "INSERT"},
        {"ecritures", "INSERT"},
        {"ecriture_lignes", "INSERT"},
        {"mouvements_caisse", "INSERT"},
        {"journal_ventes", "INSERT"}}},
      {"conversion_proforma",
       "conversion d'un pro-forma en vente",
       [](TestService& s, const World& w) {
         // Converts the 600 F quote into a sale, which creates its customer, takes the stock and
         // issues the invoice.
         return s.post("/api/proformas/" + std::to_string(w.proforma) + "/convert",
                       {{"type_paiement", "contant"}, {"montant_avance", 0}}, w.admin);
       },
       200,
       {{"clients", "INSERT"},
        {"recherche_mots", "INSERT"},
        {"ventes", "UPDATE"},
        {"stocks", "UPDATE"},
        {"mouvements_stock", "INSERT"},
        {"factures", "INSERT"},
        {"piece_sequences", "UPDATE"},
        {"ecritures", "INSERT"},
        {"ecriture_lignes", "INSERT"},
        {"journal_ventes", "INSERT"}}},
      {"creation_client",
       "création de client",
       [](TestService& s, const World& w) {
         return s.post("/api/clients",
                       {{"nom", "Kadiatou Sow"},
                        {"telephone", "79 00 00 07"},
                        {"email", "kadi@exemple.ml"},
                        {"idempotency_key", "cle-client-1"}},
                       w.admin);
       },
       201,
       {{"clients", "INSERT"}, {"recherche_mots", "INSERT"}}},
      {"modification_client",
       "modification de client",
       [](TestService& s, const World& w) {
         return s.request("PUT", "/api/clients/" + std::to_string(w.client), w.admin,
                          json{{"nom", "Oumar Cissé"}, {"telephone", "65 00 00 18"}});
       },
       200,
       {{"clients", "UPDATE"}, {"recherche_mots", "DELETE"}, {"recherche_mots", "INSERT"}}},
      {"suppression_client",
       "suppression de client",
       [](TestService& s, const World& w) {
         // The customer has no purchase, so deleting the row is expected to go through.
         return s.request("DELETE", "/api/clients/" + std::to_string(w.client), w.admin);
       },
       200,
       {{"clients", "DELETE"}, {"recherche_mots", "DELETE"}}},
      {"depense_especes",
       "dépense payée en espèces",
       [](TestService& s, const World& w) {
         // A 700 F cash expense, which also writes a cash movement and its balanced entry.
         return s.post("/api/expenses",
                       {{"type", "transport"},
                        {"montant", 700},
                        {"mode_paiement", "especes"},
                        {"beneficiaire", "Taxi"},
                        {"date", utc_now("%Y-%m-%d")},
                        {"idempotency_key", "depense_1"}},
                       w.admin);
       },
       201,
       {{"depenses", "INSERT"},
        {"piece_sequences", "INSERT"},
        {"ecritures", "INSERT"},
        {"ecriture_lignes", "INSERT"},
        {"depenses", "UPDATE"},
        {"mouvements_caisse", "INSERT"}}},
      {"cloture_caisse",
       "clôture de la caisse du jour avec un manquant",
       [](TestService& s, const World& w) {
         // Counting only one coin_100 falls short of the day's cash from the furnished sale, so
         // the closing books a shortfall entry.
         return s.post("/api/caisse/cloturer",
                       {{"date", utc_now("%Y-%m-%d")},
                        {"fond_de_caisse", 0},
                        {"billetage", {{"100", 0}, {"coin_100", 1}}},
                        {"notes_cloture", "Manquant"}},
                       w.admin);
       },
       201,
       {{"rapports_journaliers", "INSERT"},
        {"clotures_caisse", "INSERT"},
        {"piece_sequences", "INSERT"},
        {"ecritures", "INSERT"},
        {"ecriture_lignes", "INSERT"},
        {"clotures_caisse", "UPDATE"}}},
  };
  return paths;
}

// A shop with what every path works on: two products on sale (one with its picture), one in
// the trash, an empty category, a past fiscal year, a nature of the owner's own, a second
// shop and a cash sale.
void furnish(TestService& s, World& w) {
  const Owner owner = s.create_first_owner();
  w.admin = Caller{s.login(owner.email, owner.password), owner.boutique_id};
  // Riz gets a picture here so that the path that edits it has an old picture to replace.
  const auto riz = send_product_form(
      s, w.admin, "/api/produits",
      {{"nom", "Riz"}, {"quantite", "10"}, {"prix_vente", "1500"}, {"prix_achat", "1000"}},
      picture(64));
  ASSERT_EQ(riz.status, 201) << riz.raw;
  w.riz = riz.body["id"].get<std::int64_t>();
  w.sel = create_product(s, w.admin, "Sel", "20", "200", "100");
  w.trashed = create_product(s, w.admin, "Ancien savon", "4", "300", "200");
  // Deleting puts the product in the trash, where the restore path finds it.
  ASSERT_EQ(s.request("DELETE", "/api/produits/" + std::to_string(w.trashed), w.admin).status, 200);
  const auto category = s.post("/api/categories", {{"nom", "Boissons"}}, w.admin);
  ASSERT_EQ(category.status, 201) << category.raw;
  w.boissons = category.body["id"].get<std::int64_t>();
  // 2019 is an active past year that the closing and deletion paths work on.
  const auto year = s.post("/api/anneeVente", {{"annee", 2019}, {"is_active", true}}, w.admin);
  ASSERT_EQ(year.status, 201) << year.raw;
  w.old_year = year.body["annee_vente"]["id"].get<std::int64_t>();
  const auto nature =
      s.post("/api/natures", {{"name", "Pharmacie"}, {"config", {{"units", {"boîte"}}}}}, w.admin);
  ASSERT_EQ(nature.status, 201) << nature.raw;
  w.nature = nature.body["nature"]["id"].get<std::int64_t>();
  const auto annexe = s.post("/api/boutiques", {{"nom", "Annexe"}, {"nature_id", 1}}, w.admin);
  ASSERT_EQ(annexe.status, 201) << annexe.raw;
  w.annexe = annexe.body["boutique"]["id"].get<std::int64_t>();
  const auto vendeur = s.post("/api/register",
                              {{"name", "Awa"},
                               {"email", "awa@exemple.com"},
                               {"role", "vendeur"},
                               {"boutique_id", owner.boutique_id},
                               {"password", "secret-123"}},
                              w.admin);
  ASSERT_EQ(vendeur.status, 201) << vendeur.raw;
  w.vendeur = vendeur.body["user"]["id"].get<std::int64_t>();
  // The cashier signs in with the password just registered.
  w.vendeur_session = Caller{s.login("awa@exemple.com", "secret-123"), owner.boutique_id};
  // Salt only, to no one: the paths that work on the rice's stock or sell to Awa see them as
  // they were.
  const auto vente = s.post(
      "/api/ventes",
      cash_sale(json::array({cart_line(
                    {{"id", w.sel}, {"nom", "copie"}, {"stock", {{"quantite", 999}}}}, 200, 3)}),
                600, utc_now("%Y-%m-%d")),
      w.admin);
  ASSERT_EQ(vente.status, 201) << vente.raw;
  w.vente = vente.body["venteID"].get<std::int64_t>();
  // A credit sale and a proforma of salt, for other customers than the paths' own sale. The
  // credit sale is dated in a past year of its own, so that the paths still open this year's
  // piece sequences as they would in a shop without sales.
  const auto salt = [&](int quantite) {
    return json::array({cart_line({{"id", w.sel}, {"nom", "copie"}}, 200, quantite)});
  };
  const auto year_2020 = s.post("/api/anneeVente", {{"annee", 2020}, {"is_active", true}}, w.admin);
  ASSERT_EQ(year_2020.status, 201) << year_2020.raw;
  w.credit_year = year_2020.body["annee_vente"]["id"].get<std::int64_t>();
  const auto sous_compte = s.post("/api/comptabilite/comptes",
                                  {{"numero", "571101"},
                                   {"libelle", "Caisse du comptoir"},
                                   {"classe", 5},
                                   {"type", "actif"},
                                   {"sens_normal", "debit"}},
                                  w.admin);
  ASSERT_EQ(sous_compte.status, 201) << sous_compte.raw;
  w.sous_compte = sous_compte.body["compte"]["id"].get<std::int64_t>();
  // Dated in 2020, the year created just above. The sale's piece numbers go to that year, so
  // today's year starts without them.
  json credit = cash_sale(salt(5), 1000, "2020-06-15");
  credit.update({{"client_nom", "Bintou"},
                 {"client_numero", "76 00 00 09"},
                 {"type_paiement", "credit"},
                 {"moyen_paiement", "credit"},
                 {"montant_recu", 0}});
  const auto sold = s.post("/api/ventes", credit, w.admin);
  ASSERT_EQ(sold.status, 201) << sold.raw;
  w.credit_sale = sold.body["venteID"].get<std::int64_t>();
  // A 600 F quote for 3 Sel, kept as a proforma for the conversion path.
  json quote = cash_sale(salt(3), 600, utc_now("%Y-%m-%d"));
  quote.update({{"client_nom", "Oumar"}, {"client_numero", "65 00 00 08"}, {"is_proforma", true}});
  const auto quoted = s.post("/api/ventes", quote, w.admin);
  ASSERT_EQ(quoted.status, 201) << quoted.raw;
  w.proforma = quoted.body["venteID"].get<std::int64_t>();
  const auto client =
      s.post("/api/clients", {{"nom", "Oumar Diop"}, {"telephone", "65 00 00 17"}}, w.admin);
  ASSERT_EQ(client.status, 201) << client.raw;
  w.client = client.body["client"]["id"].get<std::int64_t>();
}

// Each parameter is one WritePath, and each test instance works on its own copy of the one
// furnished shop.
class WriteFaultsTest : public ::testing::TestWithParam<WritePath> {
 protected:
  // The furnished shop is built once (its owner's password hash is slow) and copied per path.
  // Faults are injected with SQLite triggers and the snapshots read the file directly.
  static void SetUpTestSuite() {
    // On PostgreSQL nothing is built and shop_ stays null; the test body skips before using it.
    if (testing_on_postgres()) return;
    // Owned through the raw pointer until TearDownTestSuite deletes it.
    shop_ = new TestService;
    furnish(*shop_, world_);
  }
  static void TearDownTestSuite() {
    delete shop_;
    shop_ = nullptr;
  }

  static TestService* shop_;
  static World world_;
};

TestService* WriteFaultsTest::shop_ = nullptr;
World WriteFaultsTest::world_;

TEST_P(WriteFaultsTest, EveryStepCanFailWithoutLeavingAnythingBehind) {
  TOBARO_SQLITE_ONLY();
  const WritePath& path = GetParam();
  SCOPED_TRACE(path.name);
  // A furnish() that stopped early leaves the nature at zero, and the test stops here instead of
  // running paths on a half-built shop.
  ASSERT_NE(world_.nature, 0) << "the shop could not be furnished";
  // A copy keeps each path's writes away from the other paths and from the shared shop.
  const std::unique_ptr<TestService> service =
      path.fresh_database ? std::make_unique<TestService>() : TestService::copy_of(*shop_);
  const World& w = world_;
  const Snapshot before = snapshot(*service);

  // Each step is interrupted in turn. RAISE(ABORT) fails only that one statement; the call must
  // roll back everything it wrote before it and answer an internal error.
  for (const Step& step : path.steps) {
    SCOPED_TRACE(describe(step));
    // For {"ventes", "UPDATE", "statut"} this creates BEFORE UPDATE OF statut ON ventes.
    service->sql("CREATE TRIGGER interruption BEFORE " + step.operation +
                 (step.column.empty() ? "" : " OF " + step.column) + " ON " + step.table +
                 " BEGIN SELECT RAISE(ABORT, 'interruption'); END");
    const ApiResponse refused = path.send(*service, w);
    // Dropped before the checks because the next step creates a trigger under the same name, and
    // because the full call below must run without it.
    service->sql("DROP TRIGGER interruption");
    if (path.reports_in_body) {
      EXPECT_EQ(refused.status, 200) << refused.raw;
      // No sale synced, and the single error carries the generic message.
      EXPECT_TRUE(refused.body["synced"].empty()) << refused.raw;
      EXPECT_EQ(refused.body["errors"][0]["message"], "Erreur interne du serveur.") << refused.raw;
    } else {
      EXPECT_EQ(refused.status, 500) << refused.raw;
      EXPECT_EQ(refused.body, (json{{"error", "Erreur interne du serveur."},
                                    {"message", "Erreur interne du serveur."}}))
          << refused.raw;
    }
    // Past a step the call never reached, or one that left rows behind, the next steps would
    // compare against a state that moved on.
    ASSERT_EQ(differences(before, snapshot(*service)), "");
  }

  ApiResponse done;
  // The uninterrupted call runs with every table journaled, after all the faults, on the same
  // service.
  const auto written = written_by(
      *service, [&] { return path.send(*service, w); }, done);
  EXPECT_EQ(done.status, path.status) << done.raw;
  // Any leftover key or id from an interrupted attempt would make the server answer a duplicate
  // here.
  EXPECT_FALSE(done.body.contains("duplicate")) << "answered from a leftover: " << done.raw;
  if (path.reports_in_body) {
    EXPECT_EQ(done.body["synced"].size(), 1u) << done.raw;
    EXPECT_TRUE(done.body["errors"].empty()) << done.raw;
  }
  std::set<std::pair<std::string, std::string>> listed;
  // Columns are dropped, so two UPDATE steps on stocks for different columns count as one pair.
  for (const Step& step : path.steps) listed.emplace(step.table, step.operation);
  EXPECT_EQ(written, listed) << "the call writes other tables than its steps say";
}

// Each key becomes the instance's test name, so keys stay made of letters and underscores.
INSTANTIATE_TEST_SUITE_P(Paths, WriteFaultsTest, ::testing::ValuesIn(write_paths()),
                         [](const auto& info) { return info.param.key; });

}  // namespace
}  // namespace tobaro::testing
