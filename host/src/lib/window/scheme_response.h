#pragma once

#include <string>

namespace tobaro {

// What the webview gets back for one request on the application's scheme.
struct SchemeResponse {
  int status = 200;
  std::string content_type;
  std::string body;
};

}  // namespace tobaro
