#include "lib/window/system_opener.h"

#include <thread>

#include "lib/base/child_process.h"
#include "lib/window/link_routing.h"

namespace tobaro {

result<std::vector<std::string>> system_opener_command(std::string_view url) {
  // The routing rule with no origin of our own: only what it would send to
  // the browser passes, whatever called us.
  if (route_link(url, LinkPolicy{}) != LinkDestination::system_browser) {
    return fail("Adresse refusée : " + std::string(url));
  }
  return std::vector<std::string>{kSystemOpenerProgram, std::string(url)};
}

noresult open_in_system_browser(std::string_view url) {
  auto command = system_opener_command(url);
  if (!command) return command.error();
  auto child = ChildProcess::spawn(command.value());
  if (!child) return child.error();
  std::thread([opener = std::move(child.value())]() mutable { (void)opener.wait(); }).detach();
  return {};
}

}  // namespace tobaro
