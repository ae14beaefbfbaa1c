#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.hpp"

namespace tobaro::idempotency {

// Writes a till may send twice — a double click, a retry after an answer lost on the way —
// carry a key the till chose. The first write keeps its outcome under (shop, operation, key)
// in its own transaction; a resend finds it and answers the same without writing again.
// Two resends racing on PostgreSQL collide on the unique index: the loser is retried by the
// database layer and then finds the winner's outcome.

// The outcome kept under the key, if any.
std::optional<std::string> find_outcome(db::Connection& c, std::int64_t boutique_id,
                                        std::string_view operation, std::string_view key);

// Keeps `outcome` (a short JSON text of the caller's own shape) under the key.
void keep_outcome(db::Connection& c, std::int64_t boutique_id, std::string_view operation,
                  std::string_view key, std::string_view outcome);

}  // namespace tobaro::idempotency
