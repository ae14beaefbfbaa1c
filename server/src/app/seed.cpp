#include "app/seed.hpp"

namespace tobaro::app {

void seed_reference_data(db::Database&) {
  // Nothing to seed yet: the reference tables come with their modules.
}

}  // namespace tobaro::app
