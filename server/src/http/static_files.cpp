/*
 * Maps URL paths to files under one canonical root and answers GET or HEAD with the whole file
 * read into memory. resolve() decodes the path, refuses ".." segments, canonicalises the joined
 * path, and uses inside_root to check the result still lies under the root; it checks again after
 * a directory is replaced by its index.html. serve_path turns the result into 404, 405 or 200.
 */
#include "http/static_files.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "http/errors.hpp"
#include "http/mime.hpp"
#include "http/url.hpp"

namespace tobaro::http {

namespace fs = std::filesystem;

StaticFiles::StaticFiles(const fs::path& root) {
  std::error_code ec;
  // canonical fails for a root that does not exist, and it also resolves links, so containment is
  // later checked against the real location.
  root_ = fs::canonical(root, ec);
  if (ec || !fs::is_directory(root_, ec)) {
    throw std::runtime_error("Le dossier de l'interface est introuvable : " + root.string());
  }
}

// Compares whole path components, not string prefixes, so a root of /srv/ui does not admit
// /srv/ui-old/x.
bool StaticFiles::inside_root(const fs::path& canonical) const {
  auto file = canonical.begin();
  for (auto part = root_.begin(); part != root_.end(); ++part, ++file) {
    if (file == canonical.end() || *file != *part) return false;
  }
  return true;
}

std::optional<fs::path> StaticFiles::resolve(std::string_view raw_path) const {
  const std::string decoded = percent_decode(raw_path);
  // Refuses an empty or relative path, and any NUL or backslash, including one that only appeared
  // through decoding.
  if (decoded.empty() || decoded.front() != '/' ||
      decoded.find_first_of(std::string_view("\0\\", 2)) != std::string::npos) {
    return std::nullopt;
  }

  fs::path relative;
  std::string_view rest = std::string_view(decoded).substr(1);
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    // Empty and "." segments are skipped, so "/a//./b" becomes a/b.
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    relative /= fs::path(std::string(part));
  }

  std::error_code ec;
  // canonical fails for a missing file, which ends as 404.
  fs::path candidate = fs::canonical(root_ / relative, ec);
  if (ec || !inside_root(candidate)) return std::nullopt;
  if (fs::is_directory(candidate, ec)) {
    candidate = fs::canonical(candidate / "index.html", ec);
    if (ec || !inside_root(candidate)) return std::nullopt;
  }
  if (!fs::is_regular_file(candidate, ec)) return std::nullopt;
  return candidate;
}

Response StaticFiles::serve_path(const Request& request, std::string_view raw_path) const {
  // The refusal lists the methods this handler accepts in Allow.
  if (request.method != "GET" && request.method != "HEAD") {
    Response response = Response::error(method_not_allowed());
    response.headers.set("Allow", "GET, HEAD, OPTIONS");
    return response;
  }
  const auto file = resolve(raw_path);
  if (!file) return Response::error(not_found());

  std::ifstream in(*file, std::ios::binary);
  if (!in) return Response::error(not_found());
  std::ostringstream content;
  content << in.rdbuf();

  Response response;
  response.status = 200;
  response.headers.set("Content-Type", std::string(content_type_for(*file)));
  response.headers.set("X-Content-Type-Options", "nosniff");
  // The whole file becomes the body; for HEAD, the server writes only the length.
  response.body = std::move(content).str();
  return response;
}

}  // namespace tobaro::http
