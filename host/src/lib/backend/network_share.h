#pragma once

// "Partager la caisse sur le réseau local": the shop's other tills use the
// service of this machine. Off, the service listens on loopback only; on, it
// listens on every address of the machine (0.0.0.0, loopback included) and is
// told so with --allow-network, its public address being the one the other
// tills open in a browser.
//
// One listener on 0.0.0.0 rather than one on loopback plus one on the
// network address: the service takes a single --listen, and a machine whose
// address the shop's router changes (DHCP) keeps being reachable without a
// restart; only the address shown to the shopkeeper goes stale.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/result.h"
#include "lib/config/app_paths.h"

namespace tobaro {

// Kept in the data directory beside the database: the setting belongs to the
// machine's shop, and a reinstall keeps it.
inline constexpr char kNetworkShareFile[] = "partage-reseau.conf";
// Overrides the file for one run: "oui" or "non" (a support technician's switch).
inline constexpr char kNetworkShareVariable[] = "TOBARO_PARTAGE_RESEAU";

// The file holds "partager=oui" or "partager=non"; anything else, a missing
// or unreadable file included, leaves the caisse unshared.
bool read_network_share(const std::filesystem::path& data_dir);
noresult write_network_share(const std::filesystem::path& data_dir, bool shared);

// The desktop program's switch: "tobaro --partager-reseau=oui" (or "=non")
// records the setting and stops without opening a window; the service
// follows it from its next start.
inline constexpr std::string_view kNetworkShareSwitch = "--partager-reseau";
bool is_network_share_switch(std::string_view argument);
// Prints one French line (to `out` when done, to `err` otherwise) and gives
// the exit status: 0 done, 2 a wrong value or no data directory, 1 the file
// could not be written.
int apply_network_share_switch(std::string_view argument,
                               const std::optional<std::filesystem::path>& data_dir,
                               std::ostream& out, std::ostream& err);

// The file, overridden by the variable when it says "oui" or "non".
bool network_share_wanted(const std::optional<std::filesystem::path>& data_dir,
                          const EnvLookup& env);

// The machine's IPv4 addresses other than loopback, in the platform's order.
std::vector<std::string> machine_network_addresses();

// The address the other tills reach: a private-range address first (the
// shop's network), else the first one; none when the machine has none.
std::optional<std::string> choose_shop_address(const std::vector<std::string>& addresses);

// "http://192.168.1.20:8001"
std::string shared_service_url(std::string_view address, std::uint16_t port);

}  // namespace tobaro
