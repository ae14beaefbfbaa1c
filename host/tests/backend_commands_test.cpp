/*
 * Checks the command lines and environment built for the backend from one DataLayout under a fixed
 * data folder. The tests cover the serve and init argument vectors and the twelve environment
 * variables in their exact order. Both commands take the database and storage paths from the same
 * layout, so the server and its initialisation work on the same data.
 */
#include "lib/backend/backend_commands.h"

#include <gtest/gtest.h>

namespace tobaro {
namespace {

using Args = std::vector<std::string>;

const DataLayout kLayout = DataLayout::under("/home/awa/.local/share/com.tobaro.standalone");

TEST(BackendCommands, ServiceCommandLines) {
  const std::string db = kLayout.database.string();
  const std::string storage = kLayout.storage_dir.string();
  EXPECT_EQ(native_server_command("/opt/tobaro/backend/tobaro-server", kLayout, 8001),
            (Args{"/opt/tobaro/backend/tobaro-server", "serve", "--listen", "127.0.0.1:8001",
                  "--database", db, "--storage", storage}));
  // Only the listen address depends on the port, and its host is always 127.0.0.1.
  EXPECT_EQ(native_server_command("/b/tobaro-server", kLayout, 18431)[3], "127.0.0.1:18431");
  EXPECT_EQ(native_init_command("/opt/tobaro/backend/tobaro-server", kLayout),
            (Args{"/opt/tobaro/backend/tobaro-server", "tobaro:init-standalone", "--database", db,
                  "--storage", storage}));
}

TEST(BackendEnvironment, TheTableInOrder) {
  const std::string data = kLayout.data_dir.string();
  const EnvVars twelve = {
      {"DB_CONNECTION", "sqlite"},
      {"DB_DATABASE", data + "/database.sqlite"},
      {"LARAVEL_STORAGE_PATH", data + "/storage"},
      {"APP_PACKAGES_CACHE", data + "/cache/packages.php"},
      {"APP_SERVICES_CACHE", data + "/cache/services.php"},
      {"APP_CONFIG_CACHE", data + "/cache/config.php"},
      {"APP_ROUTES_CACHE", data + "/cache/routes.php"},
      {"APP_EVENTS_CACHE", data + "/cache/events.php"},
      {"APP_ENV", "production"},
      {"APP_DEBUG", "false"},
      {"CACHE_DRIVER", "file"},
      {"SESSION_DRIVER", "file"},
  };
  // EnvVars is compared as a whole, so the order matters as well as the values; every cache file
  // sits under data/cache.
  EXPECT_EQ(backend_variables(kLayout), twelve);
}

}  // namespace
}  // namespace tobaro
