#pragma once

#include <cstdint>
#include <optional>

#include "db/connection.hpp"
#include "modules/invoices/data.hpp"

namespace tobaro::invoices {

// The invoice of firm sale `vente_id` of shop `boutique_id` with its lines and the seller's
// name; shop fields are left empty. None for a proforma, another shop's sale or no sale.
std::optional<InvoiceData> find_invoice(db::Connection& c, std::int64_t boutique_id,
                                        std::int64_t vente_id);

}  // namespace tobaro::invoices
