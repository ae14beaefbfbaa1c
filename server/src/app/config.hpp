#pragma once

#include <spdlog/common.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "db/connection.hpp"
#include "http/listen_address.hpp"

namespace tobaro::app {

// Exit statuses of the executable.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the command could not do its work
inline constexpr int kExitUsage = 2;    // the command line or the environment is wrong

struct StorageConfig {
  std::filesystem::path database;
  std::filesystem::path storage;
  db::Synchronous synchronous = db::Synchronous::normal;
};

struct ServeConfig {
  StorageConfig storage;
  http::ListenAddress listen{"127.0.0.1", 8001};
  std::optional<std::filesystem::path> web_root;
  std::vector<std::string> extra_origins;
  std::size_t worker_threads = 4;
  std::size_t database_readers = 4;
  std::size_t max_body_bytes = 20 * 1024 * 1024;
  bool diagnostic_routes = false;
  spdlog::level::level_enum log_level = spdlog::level::info;
};

struct InitConfig {
  StorageConfig storage;
  spdlog::level::level_enum log_level = spdlog::level::info;
};

using Command = std::variant<ServeConfig, InitConfig>;

}  // namespace tobaro::app
