#pragma once

#include <cstdint>
#include <optional>

#include "db/connection.hpp"

namespace tobaro::accounting {

// Closing a fiscal year brings its books into the next one: an opening entry ("à nouveaux",
// journal AN) dated the 1st of January after it carries every balance of classes 1 to 5, and
// the year's result (with any result still waiting on 13) into 12 "Report à nouveau". The
// closed year keeps its entries untouched, so its statements read the same afterwards. Runs
// inside the closing's own transaction; opens the next year when it does not exist yet.
void carry_forward(db::Connection& c, std::int64_t boutique_id, int annee,
                   std::optional<std::int64_t> user_id);

// Reopening a year: its opening entry in the next year is cancelled by a contra-entry (entries
// are never edited), so that the next closing carries the balances afresh.
void reverse_carry_forward(db::Connection& c, std::int64_t boutique_id, int annee,
                           std::optional<std::int64_t> user_id);

}  // namespace tobaro::accounting
