#pragma once

#include "app/config.hpp"

namespace tobaro::app {

// Prints one line per shop ("Boutique 3 : OK, 1204 lignes") and exits 0 when every chain is
// intact; names the first broken row of each broken shop and exits 1 otherwise.
int run_verify_journal(const VerifyJournalConfig& config);

}  // namespace tobaro::app
