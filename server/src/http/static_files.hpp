#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "http/request.hpp"
#include "http/response.hpp"

namespace tobaro::http {

// Serves the built interface from one directory. Nothing outside that directory can be
// reached: ".." segments are refused outright (also when percent-encoded), and symbolic links
// are resolved before the containment check, so a link pointing outside is refused too.
class StaticFiles {
 public:
  // Throws std::runtime_error (French text) when `root` is not an existing directory.
  explicit StaticFiles(const std::filesystem::path& root);

  // The file a raw (still encoded) URL path names, or nullopt when it names nothing servable.
  std::optional<std::filesystem::path> resolve(std::string_view raw_path) const;

  // GET/HEAD answer for the request's path: the file, 404 or 405.
  Response serve(const Request& request) const { return serve_path(request, request.path); }
  // The same for a path relative to where the directory is mounted (e.g. the rest of
  // "/storage/produits/x.png" after "/storage").
  Response serve_path(const Request& request, std::string_view raw_path) const;

  const std::filesystem::path& root() const { return root_; }

 private:
  bool inside_root(const std::filesystem::path& canonical) const;

  std::filesystem::path root_;  // canonical
};

}  // namespace tobaro::http
