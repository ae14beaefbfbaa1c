#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::transfers {

// A shop as a transfer document shows it.
struct ShopCard {
  std::int64_t id = 0;
  std::string nom;
  std::string adresse;
  std::string telephone;
};

// The other open shops of the current shop's account: where its goods may go.
std::vector<ShopCard> partner_shops(db::Connection& c, std::int64_t boutique_id);
// `dest_id` when it is one of those.
std::optional<ShopCard> find_partner_shop(db::Connection& c, std::int64_t boutique_id,
                                          std::int64_t dest_id);

// Whether the shop's nature counts in metres or litres (quantities may be fractional there).
bool counts_fractions(db::Connection& c, std::int64_t boutique_id);

struct TransferLine {
  std::int64_t produit_id = 0;
  std::int64_t produit_dest_id = 0;
  std::string nom;
  std::string reference;
  std::int64_t quantite = 0;  // thousandths
  std::int64_t prix_achat = 0;
  std::int64_t prix_vente = 0;
};

struct TransferRow {
  std::int64_t id = 0;
  std::int64_t boutique_source_id = 0;
  std::int64_t boutique_dest_id = 0;
  std::string date_transfert;  // UTC instant
  std::optional<std::string> auteur;
  std::string note;
  std::int64_t total_articles = 0;
  std::int64_t total_quantite = 0;  // thousandths
  std::int64_t valeur_totale = 0;
  ShopCard source;
  ShopCard dest;
  std::vector<TransferLine> details;  // filled for one transfer only
};

struct NewTransfer {
  std::int64_t boutique_source_id = 0;
  std::int64_t boutique_dest_id = 0;
  std::string date_transfert;
  std::optional<std::int64_t> user_id;
  std::string note;
  std::int64_t total_articles = 0;
  std::int64_t total_quantite = 0;  // thousandths
  std::int64_t valeur_totale = 0;
  std::optional<std::string> cle_idempotence;
};

std::int64_t insert_transfer(db::Connection& c, const NewTransfer& transfer);
void insert_transfer_line(db::Connection& c, std::int64_t transfert_id, const TransferLine& line);

std::optional<std::int64_t> find_transfer_by_key(db::Connection& c, std::int64_t boutique_id,
                                                 std::string_view cle);
// Transfers leaving or entering the shop, newest first, without their lines.
std::vector<TransferRow> list_transfers(db::Connection& c, std::int64_t boutique_id);
// One transfer of the shop (either side), with its lines.
std::optional<TransferRow> find_transfer(db::Connection& c, std::int64_t boutique_id,
                                         std::int64_t id);

// The live product of a shop that stands for the same goods: same reference when there is one,
// else same name (both folded).
std::optional<std::int64_t> matching_product(db::Connection& c, std::int64_t boutique_id,
                                             std::string_view reference_cle,
                                             std::string_view nom_cle);
// The live category of a shop of that folded name.
std::optional<std::int64_t> category_by_name(db::Connection& c, std::int64_t boutique_id,
                                             std::string_view nom_cle);

}  // namespace tobaro::transfers
