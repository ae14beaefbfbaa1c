#pragma once

#include "db/connection.hpp"

namespace tobaro::natures {

// The eight built-in natures: the fallback "default" (id 1 on a new database, as the interface
// assumes) and the seven that have their own screens. Idempotent; edits made since are kept.
void seed_builtin_natures(db::Connection& c);

}  // namespace tobaro::natures
