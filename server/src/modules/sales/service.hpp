#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "domain/caller.hpp"
#include "domain/json.hpp"
#include "modules/ledger/posting.hpp"
#include "modules/sales/encoding.hpp"
#include "modules/sales/payment.hpp"

namespace tobaro::sales {

namespace texts {
inline constexpr std::string_view kRecorded = "Vente enregistrée avec succès";
inline constexpr std::string_view kProformaRecorded = "Bordereau / Pro-forma généré";
inline constexpr std::string_view kTotalMismatch =
    "Le montant total ne correspond pas au détail de la vente.";
inline constexpr std::string_view kAmountOutOfRange =
    "Les montants de cette vente dépassent la limite autorisée.";
}  // namespace texts

// Online: the till is watching, so every doubt is refused. Offline: the goods have already
// left, so the record is kept on our figures (stock may go negative, old prices are accepted,
// an advance above the net is clamped).
enum class Channel { online, offline };

struct RecordedSale {
  std::int64_t vente_id = 0;
  std::optional<std::int64_t> facture_id;  // none for a proforma
  bool is_proforma = false;
  bool duplicate = false;  // its `offline_id` was already recorded: nothing written now
};

// One entry of a device's queue as the route read it: the record, or why it could not be read.
struct OfflineEntry {
  std::optional<std::string> offline_id;  // empty: missing or unusable
  std::optional<SaleRecord> record;       // empty when the entry could not be read
  std::string refusal;                    // why it could not be read
  domain::Json refusal_errors;            // the field errors behind `refusal`, or null
};

struct SyncOutcome {
  std::vector<std::pair<std::string, RecordedSale>> synced;  // by offline_id
  domain::Json errors = domain::Json::array();
};

class SaleService {
 public:
  explicit SaleService(db::Database& db) : db_(db) {}

  // Records one sale or proforma in one transaction: lines, stock and movements, invoice,
  // customer link, credit file and ledger entry, or nothing at all.
  RecordedSale record(const domain::AuthContext& caller, std::int64_t boutique_id,
                      const SaleRecord& record, Channel channel = Channel::online);

  // Each entry in its own transaction; an `offline_id` already recorded is answered again,
  // never recorded twice.
  SyncOutcome sync_offline(const domain::AuthContext& caller, std::int64_t boutique_id,
                           const std::vector<OfflineEntry>& ventes);

 private:
  RecordedSale write_sale(const domain::AuthContext& caller, std::int64_t boutique_id,
                          const SaleRecord& record, Channel channel);

  db::Database& db_;
};

// What a sale already recorded (a proforma being converted) needs to become firm the way E1
// makes one: its ledger entry and its customer, by the same rules.
struct FirmSaleAmounts {
  std::int64_t base = 0;     // Σ base price × quantity
  std::int64_t surplus = 0;  // Σ surpluses
  std::int64_t remise = 0;   // total discount
  std::int64_t net = 0;
};
ledger::Entry firm_sale_entry(db::Connection& c, std::int64_t boutique_id, std::int64_t vente_id,
                              std::int64_t user_id, const std::string& day,
                              const FirmSaleAmounts& amounts, PaymentMethod moyen,
                              std::int64_t avance);
std::optional<std::int64_t> link_firm_sale_customer(db::Connection& c, std::int64_t boutique_id,
                                                    const std::string& client_nom,
                                                    const std::string& client_numero,
                                                    const std::string& adresse, bool on_credit);

}  // namespace tobaro::sales
