#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::catalog {

// What moved: `ajout` and `retour` bring goods in, `retrait` and `vente` take them out.
enum class MovementType { ajout, retrait, vente, retour };
std::string_view to_string(MovementType type);

// One change of one product's stock. Quantities are thousandths.
struct StockChange {
  std::int64_t boutique_id = 0;
  std::int64_t produit_id = 0;
  MovementType type = MovementType::ajout;
  std::int64_t quantite = 0;  // size of the change, >= 0; the type gives the direction
  std::string description;
  std::optional<std::int64_t> user_id;  // the author
  std::string source_type;              // "creation", "reappro", "ajustement", "vente", ...
  std::optional<std::int64_t> source_id;
  std::optional<std::string> motif;
  std::optional<std::string> note;
  // Unit price actually charged, for sales and returns; by default the price in force.
  std::optional<std::int64_t> prix_vente;
};

struct StockAfter {
  std::int64_t quantite = 0;  // the new quantity
  std::int64_t prix_vente = 0;
  std::int64_t prix_achat = 0;
};

// The one way to change a stock quantity: moves the stock row by the change in a single
// UPDATE (quantity = quantity ± n, so changes that queue on the writer add up instead of
// overwriting each other) and writes the change's movement with its author, in the caller's
// write transaction: both are committed or dropped together. Throws std::logic_error when
// the product has no stock row in that shop (a fault of the caller, which checked the product).
StockAfter apply_stock_change(db::Connection& c, const StockChange& change);

// Sets a product's quantity to `counted` (an inventory, a form correction, a restore): the
// difference is written as an `ajout` or `retrait` through apply_stock_change; a difference
// of zero is still written, as an `ajout` of 0, so that the count itself is on record.
// `change.type` and `change.quantite` are filled in here.
StockAfter set_stock_quantity(db::Connection& c, std::int64_t counted, StockChange change);

// Marks the stock as replenished today.
void mark_replenished(db::Connection& c, std::int64_t produit_id, std::string_view day);

struct MovementRow {
  std::int64_t id = 0;
  std::string type;
  std::int64_t quantite = 0;
  std::string date;
  std::string created_at;
  std::string description;
  std::int64_t prix_vente = 0;
  std::int64_t prix_achat = 0;
  std::optional<std::string> user_name;
};

// A product's movements, newest first.
std::vector<MovementRow> list_movements(db::Connection& c, std::int64_t produit_id);

}  // namespace tobaro::catalog
