/*
 * Serves the asset table on the application's own scheme. It builds app URLs, tells app pages from
 * others, and turns a request path into a table key. The answer carries the decompressed bytes and
 * a content type chosen from that key.
 */
#include "lib/assets/asset_server.h"

#include "lib/assets/content_type.h"
#include "lib/window/origin.h"

namespace tobaro {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

SchemeResponse not_found() { return {404, "text/plain; charset=utf-8", "Ressource introuvable"}; }

}  // namespace

std::string app_url(std::string_view page) {
  std::string url(kAppOrigin);
  if (page.empty() || page.front() != '/') url += '/';
  url += page;
  return url;
}

bool is_app_page(std::string_view uri) { return is_under_origin(uri, kAppOrigin); }

std::string asset_key(std::string_view request_path) {
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  std::string key;
  key.reserve(path.size() + 1);
  for (std::size_t i = 0; i < path.size(); ++i) {
    // An escape needs two characters after '%': "/a%20b.html" becomes "/a b.html". A '%' without
    // two hex digits, such as "%zz" or one near the end, is kept as it is.
    if (path[i] == '%' && i + 2 < path.size()) {
      int hi = hex_value(path[i + 1]);
      int lo = hex_value(path[i + 2]);
      if (hi >= 0 && lo >= 0) {
        key += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    key += path[i];
  }
  // Table paths all start with '/', so a key without one, such as from "" or "index.html", gets it
  // added.
  if (key.empty() || key.front() != '/') key.insert(key.begin(), '/');
  // So both "" and "/" load the start page.
  if (key == "/") key = kStartPagePath;
  return key;
}

SchemeResponse serve_asset(const AssetTable& table, std::string_view request_path) {
  std::string key = asset_key(request_path);
  const AssetEntry* entry = table.find(key);
  if (entry == nullptr) return not_found();
  auto bytes = table.read(*entry);
  // An entry that exists but cannot be decompressed gets 500, not 404.
  if (!bytes) return {500, "text/plain; charset=utf-8", "Ressource illisible"};
  return {200, std::string(content_type_for(key)), std::move(bytes.value())};
}

}  // namespace tobaro
