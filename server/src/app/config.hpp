#pragma once

#include <spdlog/common.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "db/connection.hpp"
#include "db/location.hpp"
#include "http/listen_address.hpp"

namespace tobaro::app {

// Exit statuses of the executable.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the command could not do its work
inline constexpr int kExitUsage = 2;    // the command line or the environment is wrong

struct StorageConfig {
  db::Location database;
  std::filesystem::path storage;
  db::Synchronous synchronous = db::Synchronous::full;
};

struct ServeConfig {
  StorageConfig storage;
  http::ListenAddress listen{"127.0.0.1", 8001};
  // Listening on any address but loopback must be asked for: a till of the shop, or the
  // hosted edition behind its balancer.
  bool allow_network = false;
  std::optional<std::filesystem::path> web_root;
  // Base of the addresses of public files; by default http://<listen host>:<bound port>.
  std::optional<std::string> public_url;
  std::vector<std::string> extra_origins;
  // Balancers whose X-Forwarded-For names the caller (the hosted edition).
  std::vector<std::string> trusted_proxies;
  // Database connections: SQLite readers, or the PostgreSQL pool (plus four).
  std::size_t worker_threads = 16;
  std::size_t database_readers = 4;
  std::size_t max_body_bytes = 20 * 1024 * 1024;
  bool diagnostic_routes = false;
  // A session unused for this long ends (the interface then asks to sign in again).
  std::size_t session_idle_hours = 30 * 24;
  std::size_t session_max_days = 180;
  spdlog::level::level_enum log_level = spdlog::level::info;
};

struct InitConfig {
  StorageConfig storage;
  spdlog::level::level_enum log_level = spdlog::level::info;
};

// The account commands work on the database file directly, beside a running service.
struct CreateOwnerConfig {
  db::Location database;
  std::string name;
  std::string email;
  std::string nom;
  std::string nature = "default";
};

struct CreateShopConfig {
  db::Location database;
  std::string owner_email;
  std::string nom;
  std::string nature;
};

struct CreateUserConfig {
  db::Location database;
  std::string name;
  std::string email;
  std::string role;
  std::int64_t boutique_id = 0;
  std::vector<std::string> permissions;
  std::vector<std::string> denied_permissions;
};

// The operator's adjustment of a built-in nature; absent fields stay as they are.
struct NatureUpdateConfig {
  db::Location database;
  std::string slug;
  std::optional<std::string> name;
  std::optional<std::string> unit_label;
  std::optional<std::vector<std::string>> units;
  std::optional<bool> is_active;
};

// A backup loaded into a new database file.
struct RestoreConfig {
  std::filesystem::path database;
  std::filesystem::path from;
};

// Recomputes every shop's sales journal chain.
struct VerifyJournalConfig {
  db::Location database;
};

using Command = std::variant<ServeConfig, InitConfig, CreateOwnerConfig, CreateShopConfig,
                             CreateUserConfig, NatureUpdateConfig, RestoreConfig,
                             VerifyJournalConfig>;

}  // namespace tobaro::app
