/*
 * Records each change of a product's stock as a move of the stock row plus a movement row, both on
 * the caller's connection. set_stock_quantity turns an absolute count into a size and a direction,
 * then hands them to apply_stock_change, the one function here that moves quantities.
 * list_movements reads the movement rows back with their authors' names.
 */
#include "modules/catalog/stock_movements.hpp"

#include <stdexcept>

#include "util/time.hpp"

namespace tobaro::catalog {

std::string_view to_string(MovementType type) {
  switch (type) {
    case MovementType::ajout:
      return "ajout";
    case MovementType::retrait:
      return "retrait";
    case MovementType::vente:
      return "vente";
    case MovementType::retour:
      return "retour";
  }
  // This is reached only for a value outside the four cases, which is then written as `ajout`.
  return "ajout";
}

StockAfter apply_stock_change(db::Connection& c, const StockChange& change) {
  if (change.quantite < 0) throw std::logic_error("stock change with a negative size");
  const bool incoming = change.type == MovementType::ajout || change.type == MovementType::retour;
  // For example, a `vente` of 1500 adds -1500 to the stock, while a `retour` of 1500 adds +1500.
  const std::int64_t delta = incoming ? change.quantite : -change.quantite;

  StockAfter after;
  {
    auto s = c.cached(
        "UPDATE stocks SET quantite_milliemes = quantite_milliemes + ?3, "
        "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
        "WHERE produit_id = ?1 AND boutique_id = ?2 "
        "RETURNING quantite_milliemes, prix_vente, prix_achat");
    s->bind(1, change.produit_id).bind(2, change.boutique_id).bind(3, delta);
    // No returned row means no stock row matched this product and shop.
    if (!s->step()) throw std::logic_error("stock change on a product without stock row");
    after = StockAfter{s->int64(0), s->int64(1), s->int64(2)};
    // Steps past any remaining rows so the cached UPDATE runs to its end before the INSERT uses
    // the connection.
    while (s->step()) {
    }
  }

  auto s = c.cached(
      "INSERT INTO mouvements_stock (boutique_id, produit_id, type, quantite_milliemes, date, "
      "description, prix_vente, prix_achat, user_id, source_type, source_id, motif, note) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
  // The movement keeps the unsigned size, not the delta. Its purchase price is the one in force
  // after the update; its selling price is the charged one when given, else the one in force.
  s->bind(1, change.boutique_id)
      .bind(2, change.produit_id)
      .bind(3, to_string(change.type))
      .bind(4, change.quantite)
      .bind(5, util::today_utc())
      .bind(6, change.description)
      .bind(7, change.prix_vente.value_or(after.prix_vente))
      .bind(8, after.prix_achat)
      .bind(10, change.source_type);
  s->bind(9, change.user_id);
  s->bind(11, change.source_id);
  s->bind(12, change.motif);
  s->bind(13, change.note);
  s->run();
  return after;
}

StockAfter set_stock_quantity(db::Connection& c, std::int64_t counted, StockChange change) {
  std::int64_t current = 0;
  {
    // The stock is read in the caller's transaction, so the difference is taken against the stock
    // as it stands there.
    auto s = c.cached(
        "SELECT quantite_milliemes FROM stocks WHERE produit_id = ?1 AND boutique_id = ?2");
    s->bind(1, change.produit_id).bind(2, change.boutique_id);
    if (!s->step()) throw std::logic_error("stock count on a product without stock row");
    current = s->int64(0);
  }
  // For example, stock 3500 counted at 2000 gives -1500, written as a `retrait` of 1500; counted
  // at 3500, it gives an `ajout` of 0.
  const std::int64_t difference = counted - current;
  change.type = difference < 0 ? MovementType::retrait : MovementType::ajout;
  change.quantite = difference < 0 ? -difference : difference;
  return apply_stock_change(c, change);
}

void mark_replenished(db::Connection& c, std::int64_t produit_id, std::string_view day) {
  auto s = c.cached("UPDATE stocks SET date_reapprovisionnement = ?2 WHERE produit_id = ?1");
  s->bind(1, produit_id).bind(2, day);
  s->run();
}

std::vector<MovementRow> list_movements(db::Connection& c, std::int64_t produit_id) {
  // The LEFT JOIN keeps movements whose author is null or missing; they come back with no user
  // name.
  auto s = c.cached(
      "SELECT m.id, m.type, m.quantite_milliemes, m.date, m.created_at, m.description, "
      "m.prix_vente, m.prix_achat, u.name FROM mouvements_stock m "
      "LEFT JOIN users u ON u.id = m.user_id WHERE m.produit_id = ?1 ORDER BY m.id DESC");
  s->bind(1, produit_id);
  std::vector<MovementRow> rows;
  while (s->step()) {
    rows.push_back(MovementRow{.id = s->int64(0),
                               .type = s->text(1),
                               .quantite = s->int64(2),
                               .date = s->text(3),
                               .created_at = s->text(4),
                               .description = s->text(5),
                               .prix_vente = s->int64(6),
                               .prix_achat = s->int64(7),
                               .user_name = s->optional_text(8)});
  }
  return rows;
}

}  // namespace tobaro::catalog
