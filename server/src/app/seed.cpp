/*
 * Seeds the natures, reference chart and journals within one db.write call, then realigns the
 * identity sequences after those inserts.
 */
#include "app/seed.hpp"

#include "db/migrations.hpp"
#include "modules/ledger/seed.hpp"
#include "modules/natures/seed.hpp"

namespace tobaro::app {

void seed_reference_data(db::Database& db) {
  db.write([](db::Connection& c) {
    natures::seed_builtin_natures(c);
    ledger::seed_reference_chart(c);
    ledger::seed_journals(c);
    db::align_identity_sequences(c);
  });
}

}  // namespace tobaro::app
