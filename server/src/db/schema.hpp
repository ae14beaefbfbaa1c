#pragma once

#include <span>

#include "db/migrations.hpp"

namespace tobaro::db {

// Every migration of the service's schema, oldest first.
std::span<const Migration> schema_migrations();

}  // namespace tobaro::db
