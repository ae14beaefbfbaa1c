#pragma once

// Where an address the page opens goes. Our own documents (the interface's
// pages, the blob: and data: documents it makes, the local service's files)
// stay in the application, in a window of its own; the rest of the world
// (web sites, mail, telephone) belongs to the system's browser and
// handlers. Anything else is refused: an unknown scheme handed to the
// desktop could start any program registered for it.

#include <string>
#include <string_view>
#include <vector>

namespace tobaro {

enum class LinkDestination {
  in_app,          // load it in the application (a child window for a new window)
  system_browser,  // hand it to the desktop's opener
  refused,
};

struct LinkPolicy {
  std::string app_origin;                    // "tobaro://localhost"
  std::vector<std::string> service_origins;  // "http://127.0.0.1:8001"
};

LinkDestination route_link(std::string_view url, const LinkPolicy& policy);

std::string_view describe(LinkDestination destination);

}  // namespace tobaro
