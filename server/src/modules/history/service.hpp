#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "db/database.hpp"
#include "domain/caller.hpp"
#include "modules/history/encoding.hpp"

namespace tobaro::history {

namespace texts {
inline constexpr std::string_view kReturned = "Audit de retour validé";
inline constexpr std::string_view kCancelled = "Vente annulée avec succès";
inline constexpr std::string_view kUnknownSale = "Vente introuvable.";
inline constexpr std::string_view kAlreadyCancelled = "Cette vente est déjà annulée.";
inline constexpr std::string_view kReturnOnCancelled =
    "Cette vente est annulée : elle ne peut plus être corrigée.";
inline constexpr std::string_view kReturnOnProforma =
    "Une pro-forma n'a ni stock ni encaissement à corriger.";
inline constexpr std::string_view kTotalMismatch =
    "Le montant total ne correspond pas au détail du retour.";
inline constexpr std::string_view kAmountOutOfRange =
    "Les montants de ce retour dépassent la limite autorisée.";
}  // namespace texts

// The shop's sales as the history screen lists them, newest first, read as the answer is
// sent from a connection of the stream's own: the pool's readers are not held by a slow
// download, and one statement gives one snapshot on either engine.
class HistoryStream {
 public:
  HistoryStream(db::Connection connection, std::int64_t boutique_id)
      : connection_(std::move(connection)), cursor_(connection_, boutique_id) {}
  HistoryStream(const HistoryStream&) = delete;
  HistoryStream& operator=(const HistoryStream&) = delete;

  bool next(HistorySale& sale) { return cursor_.next(sale); }

 private:
  db::Connection connection_;  // declared first: the cursor's statement goes before it
  HistoryCursor cursor_;
};

class HistoryService {
 public:
  explicit HistoryService(db::Database& db) : db_(db) {}

  // The shop's sales as the history screen lists them. The query has run when this returns,
  // so a database that does not answer is refused before anything is sent.
  std::unique_ptr<HistoryStream> list(std::int64_t boutique_id);
  // One sale with its current lines and its journal events; 404 for a foreign or unknown id.
  std::string one(std::int64_t boutique_id, std::int64_t vente_id);

  // Applies a correction in one transaction dated now; a resend under the same key is
  // answered without being applied again.
  void apply_return(const domain::AuthContext& caller, std::int64_t boutique_id,
                    const ReturnInput& input);
  // Cancels the whole sale in one transaction dated now.
  void cancel(const domain::AuthContext& caller, std::int64_t boutique_id, std::int64_t vente_id);

 private:
  db::Database& db_;
};

}  // namespace tobaro::history
