#include "lib/backend/backend_commands.h"

#include <gtest/gtest.h>

#include "lib/backend/php_ini.h"

namespace tobaro {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

const DataLayout kLayout = DataLayout::under("/home/awa/.local/share/com.tobaro.standalone");

constexpr char kIniHeader[] =
    "; Configuration PHP autonome Tobaro\n"
    "[PHP]\n"
    "memory_limit = 512M\n"
    "max_execution_time = 0\n"
    "upload_max_filesize = 50M\n"
    "post_max_size = 50M\n"
    "display_errors = Off\n"
    "log_errors = On\n";
constexpr char kIniOpcache[] =
    "[opcache]\n"
    "opcache.enable = 1\n"
    "opcache.enable_cli = 1\n"
    "opcache.memory_consumption = 128\n"
    "opcache.interned_strings_buffer = 16\n"
    "opcache.max_accelerated_files = 20000\n"
    "opcache.validate_timestamps = 0\n"
    "realpath_cache_size = 4096K\n"
    "realpath_cache_ttl = 600\n";

TEST(PhpIni, ByteForByte) {
  EXPECT_EQ(
      php_ini_content("/d/storage/logs/php_error.log", std::nullopt, false),
      std::string(kIniHeader) + "error_log = \"/d/storage/logs/php_error.log\"\n" + kIniOpcache);

  const std::string extensions =
      "extension = curl\nextension = fileinfo\nextension = mbstring\nextension = openssl\n"
      "extension = pdo_sqlite\nextension = sqlite3\nextension = gd\nextension = zip\n";
  // Windows paths are written with forward slashes.
  EXPECT_EQ(php_ini_content(R"(C:\Users\awa\AppData\Roaming\t\storage\logs\php_error.log)",
                            fs::path(R"(C:\Program Files\Tobaro\php\ext)"), true),
            std::string(kIniHeader) +
                "error_log = \"C:/Users/awa/AppData/Roaming/t/storage/logs/php_error.log\"\n"
                "extension_dir = \"C:/Program Files/Tobaro/php/ext\"\n" +
                extensions + "zend_extension = opcache\n" + kIniOpcache);
  EXPECT_EQ(php_ini_content("/e.log", fs::path("/php/ext"), false),
            std::string(kIniHeader) + "error_log = \"/e.log\"\nextension_dir = \"/php/ext\"\n" +
                extensions + kIniOpcache);
}

TEST(BackendCommands, PhpCommandLines) {
  const std::string ini = kLayout.php_ini.string();
  PhpSetup bundled{"/opt/tobaro/php/php", fs::path("/opt/tobaro/php/ext")};
  EXPECT_EQ(php_server_command(bundled, kLayout, 8001, true),
            (Args{"/opt/tobaro/php/php", "-c", ini, "-d", "extension_dir=/opt/tobaro/php/ext", "-S",
                  "127.0.0.1:8001", "-t", "public", "server.php"}));
  EXPECT_EQ(php_init_command(bundled, kLayout),
            (Args{"/opt/tobaro/php/php", "-c", ini, "-d", "extension_dir=/opt/tobaro/php/ext",
                  "artisan", "tobaro:init-standalone"}));

  PhpSetup system{"/usr/bin/php", std::nullopt};
  EXPECT_EQ(php_server_command(system, kLayout, 8001, false),
            (Args{"/usr/bin/php", "-c", ini, "-S", "127.0.0.1:8001", "-t", "public"}));
  EXPECT_EQ(php_init_command(PhpSetup{"php", std::nullopt}, kLayout),
            (Args{"php", "-c", ini, "artisan", "tobaro:init-standalone"}));
}

TEST(BackendCommands, ServiceCommandLines) {
  const std::string db = kLayout.database.string();
  const std::string storage = kLayout.storage_dir.string();
  EXPECT_EQ(native_server_command("/opt/tobaro/backend/tobaro-server", kLayout, 8001),
            (Args{"/opt/tobaro/backend/tobaro-server", "serve", "--listen", "127.0.0.1:8001",
                  "--database", db, "--storage", storage}));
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
  EXPECT_EQ(backend_variables(kLayout), twelve);

  EnvVars with_path = {{"PHPRC", data}, {"PATH", "/opt/tobaro/php:/usr/bin:/bin"}};
  with_path.insert(with_path.end(), twelve.begin(), twelve.end());
  EXPECT_EQ(php_environment(kLayout, std::string("/opt/tobaro/php:/usr/bin:/bin")), with_path);

  // The bare "php": PATH is inherited unchanged, so it is not set.
  EnvVars without_path = {{"PHPRC", data}};
  without_path.insert(without_path.end(), twelve.begin(), twelve.end());
  EXPECT_EQ(php_environment(kLayout, std::nullopt), without_path);
  EXPECT_EQ(php_environment(kLayout, std::string()), without_path);
}

TEST(BackendEnvironment, ChildSearchPath) {
  EXPECT_EQ(php_search_path("/opt/tobaro/php/php", std::string("/usr/bin:/bin")),
            "/opt/tobaro/php:/usr/bin:/bin");
  EXPECT_EQ(php_search_path("/opt/tobaro/php/php", std::nullopt), "/opt/tobaro/php");
  EXPECT_EQ(php_search_path("php", std::string("/usr/bin")), std::nullopt);
}

}  // namespace
}  // namespace tobaro
