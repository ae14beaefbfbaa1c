/*
 * Reads and writes the `boutiques` table and computes per-shop sales, staff and product figures
 * from `ventes`, `detail_ventes`, `produits` and `users`. Every shop query skips rows whose
 * `deleted_at` is set, so a soft-deleted shop disappears from lists, lookups, counts and later
 * writes. Row reading and parameter binding both go through `profile_fields`, so the fourteen
 * profile columns keep one order across SELECT, INSERT and UPDATE. Each statement is taken from
 * the connection's cache, then bound, then stepped or run.
 */
#include "modules/shops/repository.hpp"

#include <fmt/format.h>

#include <array>

namespace tobaro::shops {
namespace {

// The 25 columns read_row consumes by position: four identity columns, the fourteen profile
// columns, then description, nif, rccm, the two flags and the two timestamps.
constexpr std::string_view kColumns =
    "id, account_id, nature_id, nom, adresse, telephone, email, logo, format_facture, devise, "
    "couleur_principale, couleur_secondaire, description_facture, description_bordereau, "
    "description_recu, footer_facture, footer_bordereau, footer_recu, description, nif, rccm, "
    "is_active, is_parent, created_at, updated_at";

// The profile's columns in the order of kColumns (from `adresse`) and of the writes below.
template <typename Profile>
auto profile_fields(Profile& p) {
  // Pointers rather than copies let the same list serve reading (assign through it) and binding
  // (read through it); a const profile yields const pointers.
  return std::array{&p.adresse,
                    &p.telephone,
                    &p.email,
                    &p.logo,
                    &p.format_facture,
                    &p.devise,
                    &p.couleur_principale,
                    &p.couleur_secondaire,
                    &p.description_facture,
                    &p.description_bordereau,
                    &p.description_recu,
                    &p.footer_facture,
                    &p.footer_bordereau,
                    &p.footer_recu};
}

// Reads a row selected with kColumns; any change to kColumns must be mirrored here or every later
// field shifts.
Shop read_row(const db::Statement& s) {
  Shop shop;
  int i = 0;
  shop.id = s.int64(i++);
  shop.account_id = s.int64(i++);
  shop.nature_id = s.int64(i++);
  shop.nom = s.text(i++);
  // Shop derives from ShopProfile, so the base part is walked; starting at index 4 the fourteen
  // fields take indexes 4 to 17, leaving description at 18.
  for (std::string* field : profile_fields<ShopProfile>(shop)) *field = s.text(i++);
  shop.description = s.text(i++);
  shop.nif = s.optional_text(i++);
  shop.rccm = s.optional_text(i++);
  // Flags are stored as integers; any non-zero value reads as true.
  shop.is_active = s.int64(i++) != 0;
  shop.is_parent = s.int64(i++) != 0;
  shop.created_at = s.text(i++);
  shop.updated_at = s.text(i++);
  return shop;
}

// Binds the profile from parameter `first` on.
void bind_profile(db::Statement& s, int first, const ShopProfile& profile) {
  // `first` is taken by value and advances per field: from 5 the profile fills ?5 to ?18, from 4
  // it fills ?4 to ?17.
  for (const std::string* field : profile_fields(profile)) s.bind(first++, *field);
}

}  // namespace

std::vector<Shop> list_for_account(db::Connection& c, std::int64_t account_id) {
  // The SQL text is rebuilt on each call but is identical every time, so the cached statement is
  // reused; `id` breaks ties between names equal apart from case.
  auto s =
      c.cached(fmt::format("SELECT {} FROM boutiques WHERE account_id = ?1 AND deleted_at IS NULL "
                           "ORDER BY lower(nom), id",
                           kColumns));
  s->bind(1, account_id);
  std::vector<Shop> list;
  while (s->step()) list.push_back(read_row(*s));
  return list;
}

std::optional<Shop> find(db::Connection& c, std::int64_t id) {
  auto s = c.cached(
      fmt::format("SELECT {} FROM boutiques WHERE id = ?1 AND deleted_at IS NULL", kColumns));
  s->bind(1, id);
  // No row means the shop does not exist or is soft-deleted; both give nullopt.
  if (!s->step()) return std::nullopt;
  return read_row(*s);
}

std::int64_t count_for_account(db::Connection& c, std::int64_t account_id) {
  auto s = c.cached("SELECT COUNT(*) FROM boutiques WHERE account_id = ?1 AND deleted_at IS NULL");
  s->bind(1, account_id);
  // COUNT(*) always yields exactly one row, so the single step's result is not checked; the same
  // holds for the other counts below.
  s->step();
  return s->int64(0);
}

// Counts active, live shops of the account excluding `except`; a result of 0 means `except` is the
// last open one.
std::int64_t count_other_open(db::Connection& c, std::int64_t account_id, std::int64_t except) {
  auto s = c.cached(
      "SELECT COUNT(*) FROM boutiques WHERE account_id = ?1 AND id <> ?2 AND is_active = 1 "
      "AND deleted_at IS NULL");
  s->bind(1, account_id).bind(2, except);
  s->step();
  return s->int64(0);
}

std::int64_t insert(db::Connection& c, const NewShop& shop) {
  auto s = c.cached(
      "INSERT INTO boutiques (account_id, nature_id, nom, is_parent, adresse, telephone, email, "
      "logo, format_facture, devise, couleur_principale, couleur_secondaire, "
      "description_facture, description_bordereau, description_recu, footer_facture, "
      "footer_bordereau, footer_recu) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)");
  s->bind(1, shop.account_id).bind(2, shop.nature_id).bind(3, shop.nom);
  // is_parent goes in as 1 or 0 to match how read_row decodes it.
  s->bind(4, shop.is_parent ? 1 : 0);
  bind_profile(*s, 5, shop.profile);
  s->run();
  // The id of the row just inserted on this connection.
  return c.last_insert_rowid();
}

void update(db::Connection& c, std::int64_t id, std::int64_t nature_id, const std::string& nom,
            const ShopProfile& profile) {
  // Leaves account_id, is_parent, is_active, description, nif and rccm untouched; updated_at is
  // set to the current UTC time with milliseconds in ISO 8601 form.
  auto s = c.cached(
      "UPDATE boutiques SET nature_id = ?2, nom = ?3, adresse = ?4, telephone = ?5, email = ?6, "
      "logo = ?7, format_facture = ?8, devise = ?9, couleur_principale = ?10, "
      "couleur_secondaire = ?11, description_facture = ?12, description_bordereau = ?13, "
      "description_recu = ?14, footer_facture = ?15, footer_bordereau = ?16, footer_recu = ?17, "
      "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
      "WHERE id = ?1 AND deleted_at IS NULL");
  s->bind(1, id).bind(2, nature_id).bind(3, nom);
  bind_profile(*s, 4, profile);
  // A soft-deleted or unknown id matches no row and the update silently changes nothing; the same
  // holds for set_active and soft_delete.
  s->run();
}

void set_active(db::Connection& c, std::int64_t id, bool active) {
  auto s = c.cached(
      "UPDATE boutiques SET is_active = ?2, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
      "WHERE id = ?1 AND deleted_at IS NULL");
  s->bind(1, id).bind(2, active ? 1 : 0);
  s->run();
}

void soft_delete(db::Connection& c, std::int64_t id) {
  // Already-deleted rows are excluded, so a repeat call leaves the first deletion time in place.
  auto s = c.cached(
      "UPDATE boutiques SET deleted_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), "
      "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?1 AND deleted_at IS NULL");
  s->bind(1, id);
  s->run();
}

std::int64_t count_open_credits(db::Connection& c, std::int64_t boutique_id) {
  // A credit sale counts only while a positive amount is still owed; fully settled credits are
  // ignored.
  auto s = c.cached(
      "SELECT COUNT(*) FROM ventes WHERE boutique_id = ?1 AND statut = 'credit' "
      "AND montant_restant > 0");
  s->bind(1, boutique_id);
  s->step();
  return s->int64(0);
}

// Only non-proforma sales that are paid or on credit count; other statuses are left out of both
// the count and the revenue.
SalesFigures sales_figures(db::Connection& c, std::int64_t boutique_id) {
  // SQLite's SUM stops with an error on overflow rather than wrapping.
  auto s = c.cached(
      "SELECT COUNT(*), COALESCE(SUM(montant_total), 0) FROM ventes "
      "WHERE boutique_id = ?1 AND is_proforma = 0 AND statut IN ('payee', 'credit')");
  s->bind(1, boutique_id);
  s->step();
  return SalesFigures{.sales_count = s->int64(0), .revenue = s->int64(1)};
}

std::int64_t users_count(db::Connection& c, std::int64_t boutique_id) {
  auto s = c.cached(
      "SELECT COUNT(*) FROM users WHERE boutique_id = ?1 AND is_active = 1 "
      "AND deleted_at IS NULL");
  s->bind(1, boutique_id);
  s->step();
  return s->int64(0);
}

std::vector<ProductFigures> top_products(db::Connection& c, std::int64_t boutique_id, int limit) {
  // The product's current name, else the name it was sold under.
  auto s = c.cached(
      "SELECT COALESCE(MAX(p.nom), MAX(d.nom_produit)), SUM(d.quantite_milliemes), "
      "SUM(d.montant_total) "
      "FROM detail_ventes d JOIN ventes v ON v.id = d.vente_id "
      "LEFT JOIN produits p ON p.id = d.produit_id "
      "WHERE v.boutique_id = ?1 AND v.is_proforma = 0 AND v.statut IN ('payee', 'credit') "
      "GROUP BY d.produit_id ORDER BY SUM(d.quantite_milliemes) DESC, SUM(d.montant_total) DESC, "
      "d.produit_id LIMIT ?2");
  s->bind(1, boutique_id).bind(2, limit);
  std::vector<ProductFigures> list;
  while (s->step()) {
    list.push_back(ProductFigures{
        .nom = s->text(0), .quantity_thousandths = s->int64(1), .amount = s->int64(2)});
  }
  return list;
}

}  // namespace tobaro::shops
