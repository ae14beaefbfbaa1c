/*
 * Checks how data and log directories are derived from the platform, an environment lookup and an
 * application identifier. Also checks the fallback to a temporary directory when no home can be
 * found. Each case feeds a map as the environment, so no real variable is read.
 */
#include "lib/config/app_paths.h"

#include <gtest/gtest.h>

#include <map>

namespace tobaro {
namespace {

// Copies the map into the lambda, so the lookup outlives the caller's temporary. An absent name
// gives nullopt, which differs from a name set to an empty string.
EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(AppPaths, DataAndLogDirectoriesPerPlatform) {
  struct Case {
    OsFamily os;
    std::map<std::string, std::string> env;
    const char* data;  // nullptr: cannot be resolved
    const char* logs;
  };
  // On Linux an absolute XDG_DATA_HOME replaces HOME/.local/share, and an empty or missing HOME
  // resolves nothing. macOS keeps logs apart under Library/Logs. Windows puts data under APPDATA
  // and logs under LOCALAPPDATA.
  const Case cases[] = {
      {OsFamily::linux,
       {{"HOME", "/home/awa"}},
       "/home/awa/.local/share/com.tobaro.cloud",
       "/home/awa/.local/share/com.tobaro.cloud/logs"},
      {OsFamily::linux,
       {{"HOME", "/home/awa"}, {"XDG_DATA_HOME", "/data"}},
       "/data/com.tobaro.cloud",
       "/data/com.tobaro.cloud/logs"},
      // A relative XDG value is ignored, as the XDG rules say.
      {OsFamily::linux,
       {{"HOME", "/home/awa"}, {"XDG_DATA_HOME", "rel"}},
       "/home/awa/.local/share/com.tobaro.cloud",
       "/home/awa/.local/share/com.tobaro.cloud/logs"},
      {OsFamily::linux, {{"HOME", ""}}, nullptr, nullptr},
      {OsFamily::linux, {}, nullptr, nullptr},
      {OsFamily::macos,
       {{"HOME", "/Users/awa"}},
       "/Users/awa/Library/Application Support/com.tobaro.cloud",
       "/Users/awa/Library/Logs/com.tobaro.cloud"},
      {OsFamily::windows,
       {{"APPDATA", "/C/Users/awa/AppData/Roaming"},
        {"LOCALAPPDATA", "/C/Users/awa/AppData/Local"}},
       "/C/Users/awa/AppData/Roaming/com.tobaro.cloud",
       "/C/Users/awa/AppData/Local/com.tobaro.cloud/logs"},
      {OsFamily::windows, {}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data ? c.data : "unresolved");
    auto data = resolve_data_dir(c.os, env_of(c.env), "com.tobaro.cloud");
    auto logs = resolve_log_dir(c.os, env_of(c.env), "com.tobaro.cloud");
    // A case that cannot resolve its data directory cannot resolve its logs either.
    if (c.data == nullptr) {
      EXPECT_FALSE(data.ok());
      EXPECT_FALSE(logs.ok());
    } else {
      ASSERT_TRUE(data.ok() && logs.ok());
      EXPECT_EQ(data.value(), c.data);
      EXPECT_EQ(logs.value(), c.logs);
    }
  }
}

TEST(AppPaths, WithoutAHomeEverythingGoesUnderTheTemporaryDirectory) {
  // The lookup finds nothing, so every directory, webview storage included, lands under the given
  // temporary directory.
  AppPaths paths = resolve_app_paths(OsFamily::linux, env_of({}), "com.tobaro.standalone", "/tmp");
  EXPECT_EQ(paths.data_dir, "/tmp/com.tobaro.standalone");
  EXPECT_EQ(paths.log_dir, "/tmp/com.tobaro.standalone/logs");
  EXPECT_EQ(paths.webview_data_dir, "/tmp/com.tobaro.standalone/webview/data");
  EXPECT_EQ(paths.webview_cache_dir, "/tmp/com.tobaro.standalone/webview/cache");
}

}  // namespace
}  // namespace tobaro
