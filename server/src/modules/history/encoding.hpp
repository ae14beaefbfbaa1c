#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "http/json.hpp"
#include "modules/history/repository.hpp"
#include "modules/sales_journal/journal.hpp"

namespace tobaro::history {

// One entry of a correction as the history screen sends it: the line's product and what is
// kept sold of it. Quantities in thousandths, money in whole FCFA.
struct ReturnLineInput {
  std::int64_t produit_id = 0;
  std::int64_t quantite = 0;
  std::int64_t prix_unitaire = 0;
  std::int64_t remise = 0;
};

struct ReturnInput {
  std::int64_t vente_id = 0;
  std::vector<ReturnLineInput> lignes;
  std::int64_t montant_total_milliemes = 0;  // the new gross, before discount
  std::int64_t remise = 0;
  std::string date;
  std::optional<std::string> cle;  // `idempotency_key`: a resend is applied once
};

// Reads the correction; throws ApiError 422 listing every malformed field.
ReturnInput read_return_record(const http::Json& body);

// The history rows as JSON text, written straight into one buffer (tens of thousands of
// sales); `journal` adds the sale's chain events (the detail of one sale).
std::string history_to_json(const std::vector<HistorySale>& sales,
                            const std::vector<sales_journal::JournalRow>* journal = nullptr);

}  // namespace tobaro::history
