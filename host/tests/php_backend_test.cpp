// The PHP backend: interpreter search, php.ini, command lines and
// environment, on fake trees (the launcher's tests run it for real).

#include "lib/backend/php_backend.h"

#include <gtest/gtest.h>

#include <set>

#include "support/temp_dir.h"

namespace tobaro {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// A fixed layout under a home-style path; the tests only compare paths derived from it, and
// nothing is created.
const DataLayout kLayout = DataLayout::under("/home/awa/.local/share/com.tobaro.standalone");
// Two search roots: the candidates under /res come before those under /app, and both come before
// the system locations.
const SearchRoots kRoots{fs::path("/res"), fs::path("/app")};

// A fake tree: exactly these paths exist.
PathExists tree(std::set<std::string> files) {
  // Membership test over the given set, compared on the path's string form, so a path counts only
  // if it is spelled exactly as listed.
  return [files = std::move(files)](const fs::path& p) { return files.count(p.string()) > 0; };
}

std::vector<std::string> strings(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(p.string());
  return out;
}

TEST(PhpSearch, BundledFirstThenSystemThenBareName) {
  // Candidates built for the home "/home/awa"; nothing is checked for existence here.
  auto candidates = strings(php_candidates(kRoots, "/home/awa"));
  const std::vector<std::string> head = {"/res/resources/php/macos/php",
                                         "/res/php/macos/php",
                                         "/res/resources/php/php",
                                         "/res/php/php",
                                         "/res/php/macos/php",
                                         "/res/resources/php/macos/php",
                                         "/res/resources/resources/php/macos/php",
                                         "/res/php/php",
                                         "/res/resources/php/php",
                                         "/app/php/macos/php"};
  EXPECT_EQ(std::vector<std::string>(candidates.begin(), candidates.begin() + head.size()), head);
  // 4 + 4 * 5 + 4 = 28 candidates in total, repeated paths included, as the head list already
  // shows.
  EXPECT_EQ(candidates.size(), 4u + 4 * 5 + 4);
  const std::vector<std::string> system = {"/home/awa/Library/Application Support/Herd/bin/php",
                                           "/opt/homebrew/bin/php", "/usr/local/bin/php",
                                           "/usr/bin/php"};
  // The last four are the system locations in priority order; the first of them lies under the
  // home directory.
  EXPECT_EQ(std::vector<std::string>(candidates.end() - 4, candidates.end()), system);
  // HOME unset: the Herd candidate starts at the root.
  EXPECT_EQ(php_candidates(kRoots, "").end()[-4], "/Library/Application Support/Herd/bin/php");

  // Both system paths exist; /usr/local/bin/php wins because it is listed before /usr/bin/php.
  EXPECT_EQ(find_php(kRoots, "/h", tree({"/usr/bin/php", "/usr/local/bin/php"})),
            "/usr/local/bin/php");
  // A bundled interpreter under /app outranks any system one.
  EXPECT_EQ(find_php(kRoots, "/h", tree({"/usr/bin/php", "/app/resources/php/php"})),
            "/app/resources/php/php");
  // When nothing exists, the bare name "php" is returned and left to the inherited PATH.
  EXPECT_EQ(find_php(kRoots, "/h", tree({})), "php");
}

TEST(PhpSearch, ExtensionDirectoryAndOpcache) {
  auto exists = tree({"/app/php/ext", "/app/php/ext/opcache.so", "/win/php/ext",
                      "/win/php/ext/php_opcache.dll", "/bare/php/ext"});
  // The extension directory is the "ext" directory beside the interpreter, and only when the tree
  // contains it.
  EXPECT_EQ(find_extension_dir("/app/php/php", exists), fs::path("/app/php/ext"));
  EXPECT_EQ(find_extension_dir("/usr/bin/php", exists), std::nullopt);
  // The bare command has no parent: no extension directory.
  EXPECT_EQ(find_extension_dir("php", exists), std::nullopt);
  // Opcache is recognised by either opcache.so or php_opcache.dll; an ext directory with neither
  // file has none.
  EXPECT_TRUE(has_opcache("/app/php/ext", exists));
  EXPECT_TRUE(has_opcache("/win/php/ext", exists));
  EXPECT_FALSE(has_opcache("/bare/php/ext", exists));
}

constexpr char kIniHeader[] =
    "; Configuration PHP autonome Tobaro\n"
    "[PHP]\n"
    "memory_limit = 512M\n"
    "max_execution_time = 0\n"
    "upload_max_filesize = 50M\n"
    "post_max_size = 50M\n"
    "display_errors = Off\n"
    "log_errors = On\n";
// Appended to every generated php.ini, whatever the extension directory or opcache flag.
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
  // With no extension directory and the opcache flag false, only the header, the quoted error log
  // line and the opcache section remain.
  EXPECT_EQ(
      php_ini_content("/d/storage/logs/php_error.log", std::nullopt, false),
      std::string(kIniHeader) + "error_log = \"/d/storage/logs/php_error.log\"\n" + kIniOpcache);

  // The extension list appears only when an extension directory is given; the zend_extension line
  // appears only when the flag is true.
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
  // With an extension directory and the flag false, the list is written but there is no
  // zend_extension line.
  EXPECT_EQ(php_ini_content("/e.log", fs::path("/php/ext"), false),
            std::string(kIniHeader) + "error_log = \"/e.log\"\nextension_dir = \"/php/ext\"\n" +
                extensions + kIniOpcache);
}

TEST(PhpCommands, ServerAndInitialisation) {
  const std::string ini = kLayout.php_ini.string();
  PhpSetup bundled{"/opt/tobaro/php/php", fs::path("/opt/tobaro/php/ext")};
  // Passing true adds the router script server.php after the document root. The extension
  // directory is also passed with -d, alongside the -c ini file.
  EXPECT_EQ(php_server_command(bundled, kLayout, 8001, true),
            (Args{"/opt/tobaro/php/php", "-c", ini, "-d", "extension_dir=/opt/tobaro/php/ext", "-S",
                  "127.0.0.1:8001", "-t", "public", "server.php"}));
  EXPECT_EQ(php_init_command(bundled, kLayout),
            (Args{"/opt/tobaro/php/php", "-c", ini, "-d", "extension_dir=/opt/tobaro/php/ext",
                  "artisan", "tobaro:init-standalone"}));

  PhpSetup system{"/usr/bin/php", std::nullopt};
  // With no extension directory and false, there is neither a -d option nor a router.
  EXPECT_EQ(php_server_command(system, kLayout, 8001, false),
            (Args{"/usr/bin/php", "-c", ini, "-S", "127.0.0.1:8001", "-t", "public"}));
  EXPECT_EQ(php_init_command(PhpSetup{"php", std::nullopt}, kLayout),
            (Args{"php", "-c", ini, "artisan", "tobaro:init-standalone"}));
}

TEST(PhpEnvironment, IniDirectoryAndSearchPathBeforeTheBackendVariables) {
  const std::string data = kLayout.data_dir.string();
  // The shared tail of both environments, copied unchanged after the PHP-specific entries.
  const EnvVars twelve = backend_variables(kLayout);

  // PHPRC, pointing at the data directory, comes first, then PATH, then the backend variables
  // unchanged and in order.
  EnvVars with_path = {{"PHPRC", data}, {"PATH", "/opt/tobaro/php:/usr/bin:/bin"}};
  with_path.insert(with_path.end(), twelve.begin(), twelve.end());
  EXPECT_EQ(php_environment(kLayout, std::string("/opt/tobaro/php:/usr/bin:/bin")), with_path);

  // The bare "php": PATH is inherited unchanged, so it is not set.
  EnvVars without_path = {{"PHPRC", data}};
  without_path.insert(without_path.end(), twelve.begin(), twelve.end());
  EXPECT_EQ(php_environment(kLayout, std::nullopt), without_path);
  // An empty search path is treated like none, so PATH is left out.
  EXPECT_EQ(php_environment(kLayout, std::string()), without_path);
}

TEST(PhpEnvironment, ChildSearchPath) {
  // The interpreter's directory is put in front of the inherited PATH, or stands alone when no
  // PATH is inherited.
  EXPECT_EQ(php_search_path("/opt/tobaro/php/php", std::string("/usr/bin:/bin")),
            "/opt/tobaro/php:/usr/bin:/bin");
  EXPECT_EQ(php_search_path("/opt/tobaro/php/php", std::nullopt), "/opt/tobaro/php");
  // The bare name has no directory, so there is nothing to add and no PATH to set.
  EXPECT_EQ(php_search_path("php", std::string("/usr/bin")), std::nullopt);
}

// No interpreter anywhere: the bare "php" from the inherited PATH, no
// extension directory, no router; php.ini is still written before the log says so.
TEST(PhpLaunch, BareInterpreterWithoutRouter) {
  testing::TempDir dir;
  const DataLayout layout = DataLayout::under(dir.path());
  std::vector<std::string> log;
  auto env = [](std::string_view name) -> std::optional<std::string> {
    if (name == "PATH") return std::string("/usr/bin:/bin");
    return std::nullopt;
  };
  // Tags each logged line with "[ini]" when php.ini already exists. This shows the file is written
  // after detection is logged and before its own line.
  auto write_log = [&](std::string_view line) {
    log.push_back(std::string(line) + (fs::exists(layout.php_ini) ? " [ini]" : ""));
  };

  // The tree is empty: no bundled or system interpreter, no extension directory and no router.
  PhpLaunch launch = prepare_php_backend("/b", layout, 8123, kRoots, env, tree({}), write_log);

  const std::string ini = layout.php_ini.string();
  EXPECT_EQ(log, (Args{"Binaire PHP détecté: \"php\"",
                       "Fichier php.ini préparé: \"" + ini + "\" [ini]"}));
  // The written file equals the content generated for no extension directory and a false opcache
  // flag.
  EXPECT_EQ(testing::read_text(layout.php_ini),
            php_ini_content(layout.php_error_log, std::nullopt, false));
  EXPECT_EQ(launch.server_argv, (Args{"php", "-c", ini, "-S", "127.0.0.1:8123", "-t", "public"}));
  EXPECT_EQ(launch.init_argv, (Args{"php", "-c", ini, "artisan", "tobaro:init-standalone"}));
  EXPECT_EQ(launch.env, php_environment(layout, std::nullopt));
}

}  // namespace
}  // namespace tobaro
