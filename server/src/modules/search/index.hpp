#pragma once

#include <cstdint>

#include "db/connection.hpp"

namespace tobaro::search {

// The shops' search words follow their records: every path that creates, renames or deletes a
// product or a customer calls these in its own transaction, so the words can never describe a
// record that was not written. A record that is gone (or a product in the trash) leaves no word.
void index_product(db::Connection& c, std::int64_t produit_id);
void index_customer(db::Connection& c, std::int64_t client_id);

// The version of the words this service writes; a shop whose `recherche_version` is lower is
// indexed again whole (`reindex_shop`) before its next search.
inline constexpr std::int64_t kIndexVersion = 1;
void reindex_shop(db::Connection& c, std::int64_t boutique_id);

}  // namespace tobaro::search
