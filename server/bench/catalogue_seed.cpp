/*
 * Writes a synthetic catalogue straight into a shop's SQLite file, without going through the
 * service. It inserts twenty categories, then one produits row and one stocks row per product, all
 * in a single immediate transaction. Two statements are prepared once and rebound on each pass.
 * Each stocks row takes the rowid of the produits row just inserted, so the two steps must stay in
 * that order. A failing step stops the loop through ok, and the commit runs only when every step
 * succeeded.
 */
#include "catalogue_seed.hpp"

#include <sqlite3.h>

#include <cstdio>

namespace tobaro::bench {
namespace {

// Runs SQL without a result callback, printing SQLite's message on failure and then freeing it.
bool exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "SQL : %s\n", error ? error : "?");
    sqlite3_free(error);
    return false;
  }
  return true;
}

}  // namespace

bool seed_catalogue(const std::string& database, std::int64_t shop, int products) {
  sqlite3* db = nullptr;
  if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) return false;
  // Waits up to ten seconds on a lock, since another connection on the same file may hold it.
  sqlite3_busy_timeout(db, 10000);
  // IMMEDIATE takes the write lock at the start, so the whole seed runs as one write.
  bool ok = exec(db, "BEGIN IMMEDIATE");
  for (int c = 1; ok && c <= 20; ++c) {
    ok = exec(db, "INSERT INTO categories (boutique_id, nom, nom_cle) VALUES (" +
                      std::to_string(shop) + ", 'Rayon n°" + std::to_string(c) + "', 'rayon n°" +
                      std::to_string(c) + "')");
  }
  sqlite3_stmt* product = nullptr;
  sqlite3_stmt* stock = nullptr;
  // The category is picked by position: ?2 skips that many of the shop's categories in id order,
  // so an offset of 3 takes the fourth.
  ok = ok &&
       sqlite3_prepare_v2(
           db,
           "INSERT INTO produits (boutique_id, categorie_id, nom, nom_cle, reference, "
           "reference_cle, description, prix_detail, prix_master, image, config, date_achat) "
           "VALUES (?1, (SELECT id FROM categories WHERE boutique_id = ?1 ORDER BY id "
           "LIMIT 1 OFFSET ?2), ?3, lower(?3), ?4, lower(?4), ?5, ?6, ?7, ?8, ?9, '2025-03-14')",
           -1, &product, nullptr) == SQLITE_OK &&
       sqlite3_prepare_v2(db,
                          "INSERT INTO stocks (produit_id, boutique_id, quantite_milliemes, "
                          "prix_vente, prix_achat, date_reapprovisionnement) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, '2025-06-01')",
                          -1, &stock, nullptr) == SQLITE_OK;
  for (int i = 0; ok && i < products; ++i) {
    const std::string nom = "Pagne Wax « Hollandais » motif n°" + std::to_string(i);
    const std::string reference = "REF-" + std::to_string(100000 + i);
    const std::string description =
        "Tissu 100 % coton, 6 yards, couleurs vives ; qualité supérieure pour tenues de fête";
    const std::int64_t price = 500 + (i % 97) * 250;
    sqlite3_bind_int64(product, 1, shop);
    // i % 20 always falls within the twenty categories inserted above; product 23 gets offset 3.
    sqlite3_bind_int(product, 2, i % 20);
    sqlite3_bind_text(product, 3, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(product, 4, reference.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(product, 5, description.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(product, 6, price);
    // prix_master is 100 below the retail price: i = 100 gives 1250 and 1150.
    sqlite3_bind_int64(product, 7, price - 100);
    if (i % 3 == 0) {
      const std::string image =
          "produits/" + std::string(24, 'a') + std::to_string(10000000 + i) + ".jpg";
      sqlite3_bind_text(product, 8, image.c_str(), -1, SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(product, 8);
    }
    if (i % 5 == 0) {
      // The text is a literal that lives for the whole program, so SQLITE_STATIC lets SQLite use
      // it without copying.
      sqlite3_bind_text(product, 9,
                        R"({"tailles":["M","L","XL"],"couleurs":["Bleu"],"matiere":"Coton",)"
                        R"("unite_mesure":6})",
                        -1, SQLITE_STATIC);
    } else {
      sqlite3_bind_null(product, 9);
    }
    ok = sqlite3_step(product) == SQLITE_DONE;
    // Reset lets the statement run again; all nine parameters are rebound on the next pass.
    sqlite3_reset(product);
    const std::int64_t id = sqlite3_last_insert_rowid(db);
    sqlite3_bind_int64(stock, 1, id);
    sqlite3_bind_int64(stock, 2, shop);
    // quantite_milliemes is (i % 40)·1000, plus 500 when i is a multiple of 7: i = 7 gives 7500,
    // and i = 40 gives 0.
    sqlite3_bind_int64(stock, 3, (i % 40) * 1000 + (i % 7 == 0 ? 500 : 0));
    sqlite3_bind_int64(stock, 4, price);
    sqlite3_bind_int64(stock, 5, price * 7 / 10);
    ok = ok && sqlite3_step(stock) == SQLITE_DONE;
    sqlite3_reset(stock);
  }
  sqlite3_finalize(product);
  sqlite3_finalize(stock);
  // Commit runs only if every earlier step succeeded; otherwise the connection is closed with
  // nothing committed.
  ok = ok && exec(db, "COMMIT");
  sqlite3_close(db);
  return ok;
}

}  // namespace tobaro::bench
