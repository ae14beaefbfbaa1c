#pragma once

#include <cstdint>
#include <string>

namespace tobaro::bench {

// Inserts `products` products (with their stock rows and twenty categories) into `shop` of
// the database file, in one transaction, straight through SQLite: accented names,
// references, a description, a picture for one in three, nature attributes for one in five.
// Prints the reason and answers false on failure.
bool seed_catalogue(const std::string& database, std::int64_t shop, int products);

}  // namespace tobaro::bench
