#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tobaro::db {

// Where the data lives: an SQLite file (the desktop) or a PostgreSQL server (the hosted
// service). Exactly one of the two is set.
struct Location {
  std::filesystem::path path;
  std::string postgres;  // a libpq connection string; may hold a password

  bool is_postgres() const { return !postgres.empty(); }
  // For logs and messages: the file, or the server and base without user or password.
  std::string describe() const;
};

// The --database value: "postgresql://..." or "postgres://..." names a server, anything else
// a file.
Location location_from_argument(const std::string& value);

// DB_CONNECTION=pgsql with DB_HOST, DB_PORT, DB_DATABASE, DB_USERNAME, DB_PASSWORD builds the
// address from its parts (values quoted as libpq wants, so a password may hold any
// character). nullopt when DB_CONNECTION is not pgsql; an error text when a part is missing.
struct EnvironmentLocation {
  std::optional<Location> location;
  std::string error;
};
EnvironmentLocation location_from_environment(const std::map<std::string, std::string>& env);

}  // namespace tobaro::db
