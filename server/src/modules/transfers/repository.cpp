/*
 * Reads and writes transfers between shops of one account and looks up the data they need. Partner
 * shops are live, active shops of the same account other than the given one, found through a
 * subquery on that shop's account. A transfer row is selected with both shops and the author
 * joined, read by position through row_at, and its lines are loaded only when a single transfer is
 * fetched. The idempotency key lets a repeated submission from the same source find the transfer
 * it already created. Product and category lookups match on normalised key columns within one shop
 * and skip soft-deleted rows.
 */
#include "modules/transfers/repository.hpp"

namespace tobaro::transfers {
namespace {

constexpr std::string_view kShopColumns = "b.id, b.nom, b.adresse, b.telephone";

// Reads four columns from position `first` in the order of kShopColumns, so both shops of a
// transfer row use it at 9 and 13.
ShopCard shop_at(db::Statement& s, int first) {
  return ShopCard{.id = s.int64(first),
                  .nom = s.text(first + 1),
                  .adresse = s.text(first + 2),
                  .telephone = s.text(first + 3)};
}

// Columns of a transfer with both shops and the author's name, in the order row_at reads them.
constexpr std::string_view kTransferSelect =
    "SELECT t.id, t.boutique_source_id, t.boutique_dest_id, t.date_transfert, u.name, t.note, "
    "t.total_articles, t.total_quantite_milliemes, t.valeur_totale, "
    "s.id, s.nom, s.adresse, s.telephone, d.id, d.nom, d.adresse, d.telephone "
    "FROM transferts t JOIN boutiques s ON s.id = t.boutique_source_id "
    "JOIN boutiques d ON d.id = t.boutique_dest_id LEFT JOIN users u ON u.id = t.user_id ";

// Column 4 comes from a LEFT JOIN, so a transfer whose user row is gone reads an empty author.
TransferRow row_at(db::Statement& s) {
  return TransferRow{.id = s.int64(0),
                     .boutique_source_id = s.int64(1),
                     .boutique_dest_id = s.int64(2),
                     .date_transfert = s.text(3),
                     .auteur = s.optional_text(4),
                     .note = s.text(5),
                     .total_articles = s.int64(6),
                     .total_quantite = s.int64(7),
                     .valeur_totale = s.int64(8),
                     .source = shop_at(s, 9),
                     .dest = shop_at(s, 13)};
}

}  // namespace

std::vector<ShopCard> partner_shops(db::Connection& c, std::int64_t boutique_id) {
  // The subquery fixes the account from the shop itself; an unknown `boutique_id` gives NULL there
  // and so no partners.
  auto s = c.prepare(std::string("SELECT ") + std::string(kShopColumns) +
                     " FROM boutiques b WHERE b.account_id = (SELECT account_id FROM boutiques "
                     "WHERE id = ?1) AND b.id <> ?1 AND b.is_active = 1 AND b.deleted_at IS NULL "
                     "ORDER BY lower(b.nom), b.id");
  s.bind(1, boutique_id);
  std::vector<ShopCard> shops;
  while (s.step()) shops.push_back(shop_at(s, 0));
  return shops;
}

std::optional<ShopCard> find_partner_shop(db::Connection& c, std::int64_t boutique_id,
                                          std::int64_t dest_id) {
  // Succeeds only for a destination that is a partner in the partner_shops sense, so the same
  // rules apply to checking one id.
  auto s = c.prepare(std::string("SELECT ") + std::string(kShopColumns) +
                     " FROM boutiques b WHERE b.id = ?2 AND b.account_id = (SELECT account_id "
                     "FROM boutiques WHERE id = ?1) AND b.id <> ?1 AND b.is_active = 1 "
                     "AND b.deleted_at IS NULL");
  s.bind(1, boutique_id).bind(2, dest_id);
  if (!s.step()) return std::nullopt;
  return shop_at(s, 0);
}

bool counts_fractions(db::Connection& c, std::int64_t boutique_id) {
  auto s = c.cached(
      "SELECT n.slug FROM boutiques b JOIN natures n ON n.id = b.nature_id WHERE b.id = ?1");
  s->bind(1, boutique_id);
  // An unknown shop or one whose nature is missing counts as not using fractions.
  if (!s->step()) return false;
  const std::string slug = s->text(0);
  // Steps the statement to its end so it is not left mid-result.
  while (s->step()) {
  }
  // Only these two nature slugs allow fractional quantities.
  return slug == "vetement" || slug == "carburant";
}

std::int64_t insert_transfer(db::Connection& c, const NewTransfer& t) {
  auto s = c.cached(
      "INSERT INTO transferts (boutique_source_id, boutique_dest_id, date_transfert, user_id, "
      "note, total_articles, total_quantite_milliemes, valeur_totale, cle_idempotence) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) RETURNING id");
  s->bind(1, t.boutique_source_id)
      .bind(2, t.boutique_dest_id)
      .bind(3, t.date_transfert)
      .bind(5, t.note)
      .bind(6, t.total_articles)
      .bind(7, t.total_quantite)
      .bind(8, t.valeur_totale);
  // User and key are bound apart from the chained values; both go to the same parameters named in
  // the INSERT.
  s->bind(4, t.user_id);
  s->bind(9, t.cle_idempotence);
  return db::inserted_id(*s);
}

void insert_transfer_line(db::Connection& c, std::int64_t transfert_id, const TransferLine& line) {
  auto s = c.cached(
      "INSERT INTO transfert_lignes (transfert_id, produit_id, produit_dest_id, nom, reference, "
      "quantite_milliemes, prix_achat, prix_vente) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  s->bind(1, transfert_id)
      .bind(2, line.produit_id)
      .bind(3, line.produit_dest_id)
      .bind(4, line.nom)
      .bind(5, line.reference)
      .bind(6, line.quantite)
      .bind(7, line.prix_achat)
      .bind(8, line.prix_vente);
  s->run();
}

std::optional<std::int64_t> find_transfer_by_key(db::Connection& c, std::int64_t boutique_id,
                                                 std::string_view cle) {
  auto s =
      c.cached("SELECT id FROM transferts WHERE boutique_source_id = ?1 AND cle_idempotence = ?2");
  s->bind(1, boutique_id).bind(2, cle);
  if (!s->step()) return std::nullopt;
  const std::int64_t id = s->int64(0);
  while (s->step()) {
  }
  return id;
}

std::vector<TransferRow> list_transfers(db::Connection& c, std::int64_t boutique_id) {
  // Lists transfers in or out of the shop, newest first, without lines.
  auto s = c.prepare(std::string(kTransferSelect) +
                     "WHERE t.boutique_source_id = ?1 OR t.boutique_dest_id = ?1 "
                     "ORDER BY t.id DESC");
  s.bind(1, boutique_id);
  std::vector<TransferRow> rows;
  while (s.step()) rows.push_back(row_at(s));
  return rows;
}

std::optional<TransferRow> find_transfer(db::Connection& c, std::int64_t boutique_id,
                                         std::int64_t id) {
  std::optional<TransferRow> row;
  {
    auto s =
        c.prepare(std::string(kTransferSelect) +
                  "WHERE t.id = ?2 AND (t.boutique_source_id = ?1 OR t.boutique_dest_id = ?1)");
    s.bind(1, boutique_id).bind(2, id);
    // A transfer the shop takes no part in is reported as absent, like a missing id.
    if (!s.step()) return std::nullopt;
    row = row_at(s);
  }
  auto lines = c.prepare(
      "SELECT produit_id, produit_dest_id, nom, reference, quantite_milliemes, prix_achat, "
      "prix_vente FROM transfert_lignes WHERE transfert_id = ?1 ORDER BY id");
  lines.bind(1, id);
  while (lines.step()) {
    row->details.push_back(TransferLine{.produit_id = lines.int64(0),
                                        .produit_dest_id = lines.int64(1),
                                        .nom = lines.text(2),
                                        .reference = lines.text(3),
                                        .quantite = lines.int64(4),
                                        .prix_achat = lines.int64(5),
                                        .prix_vente = lines.int64(6)});
  }
  return row;
}

std::optional<std::int64_t> matching_product(db::Connection& c, std::int64_t boutique_id,
                                             std::string_view reference_cle,
                                             std::string_view nom_cle) {
  // Runs one lookup and takes the first id; the loop then steps the statement to its end.
  auto by = [&](const char* sql, std::string_view key) -> std::optional<std::int64_t> {
    auto s = c.cached(sql);
    s->bind(1, boutique_id).bind(2, key);
    std::optional<std::int64_t> found;
    if (s->step()) found = s->int64(0);
    while (s->step()) {
    }
    return found;
  };
  // The reference is tried first; when empty or unmatched the name key is used, and with both
  // empty nothing is returned.
  if (!reference_cle.empty()) {
    if (auto found = by("SELECT id FROM produits WHERE boutique_id = ?1 AND reference_cle = ?2 "
                        "AND deleted_at IS NULL ORDER BY id LIMIT 1",
                        reference_cle)) {
      return found;
    }
  }
  if (nom_cle.empty()) return std::nullopt;
  return by(
      "SELECT id FROM produits WHERE boutique_id = ?1 AND nom_cle = ?2 AND deleted_at IS NULL "
      "ORDER BY id LIMIT 1",
      nom_cle);
}

std::optional<std::int64_t> category_by_name(db::Connection& c, std::int64_t boutique_id,
                                             std::string_view nom_cle) {
  // No ORDER BY, so with several live categories of one name the first row returned is taken.
  auto s = c.cached(
      "SELECT id FROM categories WHERE boutique_id = ?1 AND nom_cle = ?2 AND deleted_at IS NULL");
  s->bind(1, boutique_id).bind(2, nom_cle);
  std::optional<std::int64_t> found;
  if (s->step()) found = s->int64(0);
  while (s->step()) {
  }
  return found;
}

}  // namespace tobaro::transfers
