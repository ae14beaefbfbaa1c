/*
 * Reads, writes and resolves the network-share setting, and picks the address the other tills
 * should open. The setting is a single "partager=oui|non" line in a file in the data directory,
 * written through a temporary file that is then renamed into place. network_share_wanted lets an
 * environment variable override the file for one run, and apply_network_share_switch is the
 * command-line path that writes it. machine_network_addresses lists the IPv4 addresses of
 * interfaces that are up and not loopback, choose_shop_address prefers a private one, and
 * shared_service_url turns it into a URL.
 */
#include "lib/backend/network_share.h"

#include <fstream>
#include <sstream>

#if defined(__unix__) || defined(__APPLE__)
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif

namespace tobaro {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kKey = "partager=";

std::optional<bool> yes_or_no(std::string_view text) {
  // Only a trailing newline, carriage return or space is trimmed, so "oui\r\n" reads as yes while
  // " oui" or "Oui" read as neither.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  if (text == "oui") return true;
  if (text == "non") return false;
  return std::nullopt;
}

// 10/8, 172.16/12, 192.168/16: the ranges a shop's router hands out.
bool is_private_ipv4(std::string_view address) {
  unsigned a = 0, b = 0;
  std::istringstream in{std::string(address)};
  char dot = 0;
  if (!(in >> a >> dot >> b) || dot != '.') return false;
  return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

}  // namespace

bool read_network_share(const fs::path& data_dir) {
  std::ifstream in(data_dir / kNetworkShareFile);
  std::string line;
  // The first line carrying the key decides; any value other than oui or non there gives false,
  // and later lines are not read.
  while (std::getline(in, line)) {
    if (line.starts_with(kKey))
      return yes_or_no(std::string_view(line).substr(kKey.size())) == true;
  }
  return false;
}

noresult write_network_share(const fs::path& data_dir, bool shared) {
  std::error_code error;
  // The directory error is not checked here; if the directory is missing, the stream below fails
  // and the flush check reports it.
  fs::create_directories(data_dir, error);
  const fs::path file = data_dir / kNetworkShareFile;
  const fs::path temporary = data_dir / (std::string(kNetworkShareFile) + ".tmp");
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << kKey << (shared ? "oui" : "non") << "\n";
    if (!out.flush()) {
      return error_info{"Impossible d'enregistrer le partage sur le réseau dans " +
                        temporary.string()};
    }
  }
  // Renamed into place: a crash mid-write never leaves a half setting behind.
  fs::rename(temporary, file, error);
  if (error) {
    return error_info{"Impossible d'enregistrer le partage sur le réseau : " + error.message()};
  }
  return {};
}

bool network_share_wanted(const std::optional<fs::path>& data_dir, const EnvLookup& env) {
  if (env) {
    // A variable holding anything other than oui or non is ignored and the file decides; without a
    // data directory the answer is false.
    if (const auto value = env(kNetworkShareVariable)) {
      if (const auto forced = yes_or_no(*value)) return *forced;
    }
  }
  return data_dir && read_network_share(*data_dir);
}

bool is_network_share_switch(std::string_view argument) {
  return argument == kNetworkShareSwitch ||
         argument.starts_with(std::string(kNetworkShareSwitch) + "=");
}

int apply_network_share_switch(std::string_view argument, const std::optional<fs::path>& data_dir,
                               std::ostream& out, std::ostream& err) {
  // A bare "--partager-reseau" has no '=' and gets status 2, like a wrong value.
  const auto equals = argument.find('=');
  const auto wanted =
      equals == std::string_view::npos ? std::nullopt : yes_or_no(argument.substr(equals + 1));
  if (!wanted) {
    err << "Valeur attendue : " << kNetworkShareSwitch << "=oui ou " << kNetworkShareSwitch
        << "=non.\n";
    return 2;
  }
  if (!data_dir) {
    err << "Dossier de données introuvable : le partage sur le réseau local n'est pas "
           "enregistré.\n";
    return 2;
  }
  if (const auto written = write_network_share(*data_dir, *wanted); !written) {
    err << written.error().message << "\n";
    return 1;
  }
  out << (*wanted ? "Caisse partagée sur le réseau local au prochain démarrage de Tobaro."
                  : "Caisse réservée à cette machine au prochain démarrage de Tobaro.")
      << "\n";
  return 0;
}

std::vector<std::string> machine_network_addresses() {
  std::vector<std::string> addresses;
#if defined(__unix__) || defined(__APPLE__)
  ifaddrs* list = nullptr;
  // On failure, or on platforms other than Unix and macOS, where this block is not compiled, the
  // list stays empty.
  if (getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    // Interfaces that are down and loopback interfaces are skipped; only AF_INET entries reach the
    // conversion.
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) != nullptr) {
      addresses.emplace_back(text);
    }
  }
  // The getifaddrs list is freed only after every address has been copied into a string.
  freeifaddrs(list);
#endif
  return addresses;
}

std::optional<std::string> choose_shop_address(const std::vector<std::string>& addresses) {
  for (const auto& address : addresses) {
    if (is_private_ipv4(address)) return address;
  }
  if (addresses.empty()) return std::nullopt;
  return addresses.front();
}

std::string shared_service_url(std::string_view address, std::uint16_t port) {
  return "http://" + std::string(address) + ":" + std::to_string(port);
}

}  // namespace tobaro
