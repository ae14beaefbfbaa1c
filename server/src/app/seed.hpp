#pragma once

#include "db/database.hpp"

namespace tobaro::app {

// Reference data every installation needs (natures, chart of accounts, journals). Runs after
// the migrations at each initialisation, so every insertion must be idempotent. Never
// creates a user: the first owner is created by the owner-creation step.
void seed_reference_data(db::Database& db);

}  // namespace tobaro::app
