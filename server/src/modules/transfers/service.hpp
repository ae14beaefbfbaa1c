#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "domain/caller.hpp"
#include "modules/transfers/repository.hpp"

namespace tobaro::transfers {

namespace texts {
inline constexpr std::string_view kTransferDone = "Transfert inter-boutiques validé avec succès !";
inline constexpr std::string_view kInvalidDestination = "Boutique de destination invalide.";
inline constexpr std::string_view kUnknownDestination = "Boutique de destination introuvable.";
inline constexpr std::string_view kTransferNotFound = "Transfert introuvable.";
inline constexpr std::string_view kTransferTooLarge = "La valeur de ce transfert est trop élevée.";
inline constexpr std::string_view kWholeUnits =
    "Ligne {} : la quantité doit être un nombre entier d'unités pour cette boutique.";
}  // namespace texts

struct TransferArticle {
  std::int64_t produit_id = 0;
  std::int64_t quantite = 0;  // thousandths, > 0
};

struct TransferRequest {
  std::int64_t boutique_dest_id = 0;
  std::optional<std::string> note;
  std::vector<TransferArticle> articles;
  std::optional<std::string> cle_idempotence;
};

struct RecordedTransfer {
  TransferRow transfer;
  bool replayed = false;  // the key was already used: nothing moved this time
};

// "TRF-" year "-" id on five digits, from the transfer's own date.
std::string transfer_number(const TransferRow& transfer);

// Stock moved between two open shops of one account, executed at once.
class TransferService {
 public:
  explicit TransferService(db::Database& db) : db_(db) {}

  std::vector<ShopCard> partners(std::int64_t boutique_id);
  std::vector<TransferRow> list(std::int64_t boutique_id);
  TransferRow get(std::int64_t boutique_id, std::int64_t id);

  // In one transaction: every line taken from the source (refused as a whole when one would
  // leave a stock below zero, checked on the quantity after the change, so two tills sending
  // the last units at once cannot both succeed), added to the destination's matching product
  // (created there when it has none), and the transfer recorded with its lines.
  RecordedTransfer execute(const domain::AuthContext& caller, std::int64_t boutique_id,
                           const TransferRequest& request);

 private:
  db::Database& db_;
};

}  // namespace tobaro::transfers
