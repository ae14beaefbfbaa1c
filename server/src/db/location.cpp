/*
 * Describes a database location for logs and builds one from a command-line value or from
 * environment variables. `describe` parses the libpq string with libpq itself and keeps only host,
 * port and base, so user and password never reach a log. `location_from_environment` assembles a
 * keyword=value connection string from separate variables, each value quoted.
 */
#include "db/location.hpp"

#include <libpq-fe.h>

#include <memory>

namespace tobaro::db {
namespace {

// 'value' with backslashes and quotes escaped, as libpq's keyword=value form reads it.
std::string quoted(const std::string& value) {
  // Each backslash or single quote gets a backslash before it, so ab'c becomes 'ab\'c' and a value
  // with spaces stays one value.
  std::string out = "'";
  for (char c : value) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

std::string Location::describe() const {
  if (!is_postgres()) return path.string();
  char* error = nullptr;
  std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(
      PQconninfoParse(postgres.c_str(), &error), PQconninfoFree);
  // The error text is freed whether or not parsing succeeded; a null result alone decides that the
  // address is unreadable.
  if (error) PQfreemem(error);
  if (!options) return "PostgreSQL (adresse illisible)";
  // These defaults stand when the string names no host or port; the base stays empty if unnamed.
  std::string host = "localhost", port = "5432", dbname;
  for (PQconninfoOption* o = options.get(); o->keyword; ++o) {
    if (!o->val || !*o->val) continue;
    const std::string keyword = o->keyword;
    // Either keyword fills `host`; if both are set, the one met later in the array wins.
    if (keyword == "host" || keyword == "hostaddr") host = o->val;
    if (keyword == "port") port = o->val;
    if (keyword == "dbname") dbname = o->val;
  }
  return "PostgreSQL " + host + ":" + port + "/" + dbname;
}

Location location_from_argument(const std::string& value) {
  Location location;
  if (value.starts_with("postgresql://") || value.starts_with("postgres://")) {
    location.postgres = value;
  } else {
    location.path = value;
  }
  return location;
}

EnvironmentLocation location_from_environment(const std::map<std::string, std::string>& env) {
  const auto get = [&](const char* name) -> std::string {
    const auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  };
  // Any other value, unset included, gives no location and no error, so the caller falls back to
  // other sources.
  if (get("DB_CONNECTION") != "pgsql") return {};
  EnvironmentLocation result;
  for (const char* required : {"DB_HOST", "DB_DATABASE", "DB_USERNAME"}) {
    if (get(required).empty()) {
      result.error = std::string("Variable d'environnement manquante : ") + required +
                     " (DB_CONNECTION=pgsql demande DB_HOST, DB_PORT, DB_DATABASE, DB_USERNAME et "
                     "DB_PASSWORD).";
      return result;
    }
  }
  std::string address = "host=" + quoted(get("DB_HOST")) + " dbname=" + quoted(get("DB_DATABASE")) +
                        " user=" + quoted(get("DB_USERNAME"));
  // Port and password are optional and left out entirely when empty, letting libpq apply its own
  // defaults.
  if (!get("DB_PORT").empty()) address += " port=" + quoted(get("DB_PORT"));
  if (!get("DB_PASSWORD").empty()) address += " password=" + quoted(get("DB_PASSWORD"));
  address += " application_name='tobaro-server'";
  result.location = Location{.path = {}, .postgres = std::move(address)};
  return result;
}

}  // namespace tobaro::db
