#pragma once

#include "db/connection.hpp"

namespace tobaro::ledger {

// The reference chart of accounts (SYSCOHADA revised, classes 1 to 8: the class headings and
// every account a shop's operations post to) and the journals. Idempotent.
void seed_reference_chart(db::Connection& c);
void seed_journals(db::Connection& c);

}  // namespace tobaro::ledger
