/*
 * Answers health from the fixed version string, never touching the database.
 */
#include "modules/system/service.hpp"

namespace tobaro::system {

Health SystemService::health() const { return Health{"ok", version_}; }

}  // namespace tobaro::system
