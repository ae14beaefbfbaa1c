#pragma once

#include <cstdint>
#include <string_view>

#include "db/database.hpp"
#include "modules/invoices/data.hpp"

namespace tobaro::invoices {

namespace texts {
inline constexpr std::string_view kInvoiceNotFound = "Facture introuvable.";
}  // namespace texts

// Reads the invoices of firm sales; invoices are issued by the sale itself.
class InvoiceService {
 public:
  explicit InvoiceService(db::Database& db) : db_(db) {}

  // The invoice of sale `vente_id` in shop `boutique_id`, shop fields from the shop record.
  // 404 for a proforma, another shop's sale or an unknown id.
  InvoiceData find(std::int64_t boutique_id, std::int64_t vente_id);

 private:
  db::Database& db_;
};

}  // namespace tobaro::invoices
