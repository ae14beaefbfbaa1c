// The "Partager la caisse sur le réseau local" setting: where it is kept, what
// overrides it, and which address the other tills are shown.

#include "lib/backend/network_share.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "lib/backend/backend_commands.h"
#include "support/temp_dir.h"

namespace tobaro {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Opens in binary mode and truncates, so a "\r\n" case reaches the reader byte for byte and each
// case replaces the previous file entirely.
void write_file(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(NetworkShare, OffUnlessTheFileSaysOuiAndWritesRoundTrip) {
  testing::TempDir dir;
  EXPECT_FALSE(read_network_share(dir.path())) << "no file: off by default";
  // Only the exact lowercase value "oui" turns sharing on. A trailing carriage return or a comment
  // line before the key is tolerated. Other spellings, an empty value, or a bare "oui" without the
  // key leave it off.
  const std::pair<std::string, bool> files[] = {
      {"partager=oui\n", true},
      {"partager=oui\r\n", true},
      {"# caisse 1\npartager=oui", true},
      {"partager=non\n", false},
      {"partager=OUI\n", false},
      {"partager=1\n", false},
      {"partager=\n", false},
      {"", false},
      {"oui\n", false},
  };
  for (const auto& [text, expected] : files) {
    write_file(dir.path() / kNetworkShareFile, text);
    EXPECT_EQ(read_network_share(dir.path()), expected) << text;
  }

  // Neither "absent" nor "data" exists yet, so the write must create the parent directories
  // itself.
  const fs::path nested = dir.path() / "absent" / "data";
  ASSERT_TRUE(write_network_share(nested, true));
  EXPECT_TRUE(read_network_share(nested));
  ASSERT_TRUE(write_network_share(nested, false));
  EXPECT_FALSE(read_network_share(nested));
  // The setting is written through a ".tmp" sibling, which must be gone after both writes.
  EXPECT_FALSE(fs::exists(nested / (std::string(kNetworkShareFile) + ".tmp")));
}

TEST(NetworkShare, TheVariableOverridesTheFileOnlyWithOuiOrNon) {
  testing::TempDir dir;
  ASSERT_TRUE(write_network_share(dir.path(), true));
  struct Case {
    std::optional<std::string> variable;
    bool file_on;
    bool expected;
  };
  // The variable decides only when it is exactly "oui" or "non". Any other value, including an
  // empty one, falls back to the file: "peut-être" with the file on stays on.
  const Case cases[] = {
      {std::nullopt, true, true}, {std::nullopt, false, false}, {"non", true, false},
      {"oui", false, true},       {"peut-être", true, true},    {"", false, false},
  };
  for (const Case& c : cases) {
    // Rewritten for every case, so each expectation depends only on its own file_on and variable.
    ASSERT_TRUE(write_network_share(dir.path(), c.file_on));
    // Answers only for the share variable; every other name looks unset.
    const EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
      if (name == kNetworkShareVariable) return c.variable;
      return std::nullopt;
    };
    EXPECT_EQ(network_share_wanted(dir.path(), env), c.expected)
        << c.variable.value_or("(absent)") << " file " << c.file_on;
  }
  // No data directory (no home): only the variable can turn it on.
  EXPECT_FALSE(network_share_wanted(std::nullopt, {}));
}

TEST(NetworkShare, TheShopAddressIsThePrivateOneFirst) {
  using Addresses = std::vector<std::string>;
  const std::pair<Addresses, std::optional<std::string>> cases[] = {
      {{}, std::nullopt},
      {{"192.168.1.20"}, "192.168.1.20"},
      {{"41.82.10.3", "192.168.1.20"}, "192.168.1.20"},
      {{"41.82.10.3", "10.0.0.7"}, "10.0.0.7"},
      {{"172.15.0.1", "172.16.0.1"}, "172.16.0.1"},
      {{"172.32.0.1", "172.31.255.1"}, "172.31.255.1"},
      {{"192.169.0.1"}, "192.169.0.1"},
      {{"41.82.10.3", "100.64.0.2"}, "41.82.10.3"},
  };
  for (const auto& [addresses, expected] : cases) {
    EXPECT_EQ(choose_shop_address(addresses), expected)
        << (addresses.empty() ? "(none)" : addresses.back());
  }
  EXPECT_EQ(shared_service_url("192.168.1.20", 8001), "http://192.168.1.20:8001");
  // Reads the real interfaces of the test machine, so it only checks that no loopback address is
  // listed.
  for (const auto& address : machine_network_addresses()) {
    EXPECT_NE(address.rfind("127.", 0), 0u) << "loopback is never offered to the other tills";
  }
}

TEST(NetworkShare, TheProgramSwitchRecordsOuiOrNonAndRefusesTheRest) {
  testing::TempDir dir;
  struct Case {
    std::string argument;
    int status;
    std::optional<bool> recorded;  // the setting after the switch
    std::string line;
  };
  const Case cases[] = {
      {"--partager-reseau=oui", 0, true, "Caisse partagée sur le réseau local"},
      {"--partager-reseau=non", 0, false, "Caisse réservée à cette machine"},
      {"--partager-reseau", 2, std::nullopt, "--partager-reseau=oui ou --partager-reseau=non"},
      {"--partager-reseau=", 2, std::nullopt, "Valeur attendue"},
      {"--partager-reseau=yes", 2, std::nullopt, "Valeur attendue"},
  };
  for (const Case& c : cases) {
    // Reset to on before each case, so "non" visibly turns it off and a refused value visibly
    // leaves it on.
    ASSERT_TRUE(write_network_share(dir.path(), true));
    std::ostringstream out, err;
    EXPECT_TRUE(is_network_share_switch(c.argument)) << c.argument;
    EXPECT_EQ(apply_network_share_switch(c.argument, dir.path(), out, err), c.status) << c.argument;
    // Success text goes to out, refusals to err.
    EXPECT_NE((c.status == 0 ? out : err).str().find(c.line), std::string::npos) << c.argument;
    // A refused value leaves the setting as it was.
    EXPECT_EQ(read_network_share(dir.path()), c.recorded.value_or(true)) << c.argument;
  }
  // The switch name must match exactly: a longer option or a shorter prefix is not this switch.
  EXPECT_FALSE(is_network_share_switch("--partager-reseau-x=oui"));
  EXPECT_FALSE(is_network_share_switch("--partager"));
  std::ostringstream out, err;
  // Without a data directory the switch cannot be recorded, so it exits with status 2.
  EXPECT_EQ(apply_network_share_switch("--partager-reseau=oui", std::nullopt, out, err), 2);
  EXPECT_NE(err.str().find("Dossier de données introuvable"), std::string::npos);
}

TEST(NetworkShare, SharedServiceCommandLine) {
  const DataLayout layout = DataLayout::under("/home/awa/.local/share/com.tobaro.standalone");
  const std::string db = layout.database.string();
  const std::string storage = layout.storage_dir.string();
  // Shared or not, the server listens on every interface and allows network clients. The public
  // address and web root options appear only when the launch supplies them.
  EXPECT_EQ(native_server_command(
                "/opt/tobaro/backend/tobaro-server", layout, 8001,
                NetworkShareLaunch{"http://192.168.1.20:8001", fs::path("/opt/tobaro/web")}),
            (Args{"/opt/tobaro/backend/tobaro-server", "serve", "--listen", "0.0.0.0:8001",
                  "--allow-network", "--public-url", "http://192.168.1.20:8001", "--web-root",
                  "/opt/tobaro/web", "--database", db, "--storage", storage}));
  // No address yet and no interface files: still every address, still allowed.
  EXPECT_EQ(native_server_command("/b/tobaro-server", layout, 8001, NetworkShareLaunch{}),
            (Args{"/b/tobaro-server", "serve", "--listen", "0.0.0.0:8001", "--allow-network",
                  "--database", db, "--storage", storage}));
}

}  // namespace
}  // namespace tobaro
