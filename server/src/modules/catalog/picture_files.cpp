/*
 * Serves the /storage addresses: a path shaped like a stored picture is looked up in the table,
 * and any other path, or a stored-looking path the table lacks, goes to the legacy public folder
 * when one is configured, else 404. An If-None-Match that lists the picture's tag is checked
 * before the read, so a revalidation reads no bytes and gets a bodiless 304. Stored pictures, and
 * legacy files under a stored-looking path, carry the same long-lived cache headers and a tag
 * derived from the file name.
 */
#include "modules/catalog/picture_files.hpp"

#include "http/errors.hpp"

namespace tobaro::catalog {
namespace {

// Names are random and a picture is never rewritten under its name: a client may keep it for
// good, and a cache between the shops and the service may share it.
constexpr std::string_view kForever = "public, max-age=31536000, immutable";

// Sets the same three headers on 200 and 304 answers, so a revalidated copy keeps its caching
// rules.
void describe(http::Response& response, std::string_view relative) {
  response.headers.set("Cache-Control", std::string(kForever));
  response.headers.set("ETag", picture_etag(relative));
  response.headers.set("X-Content-Type-Options", "nosniff");
}

// Strips only spaces and tabs at both ends; an all-blank value gives an empty view.
std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

// The tag is the last path segment in double quotes, e.g. "produits/ab12.png" gives
// "\"ab12.png\""; a path without '/' is quoted whole.
std::string picture_etag(std::string_view relative) {
  const auto slash = relative.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? relative : relative.substr(slash + 1);
  return "\"" + std::string(name) + "\"";
}

// Walks the comma-separated list one entry at a time. For W/"ab12.png", "x" the first entry is
// trimmed, loses its W/ prefix and matches "\"ab12.png\"". Empty entries compare unequal and are
// skipped.
bool matches_etag(std::string_view if_none_match, std::string_view etag) {
  while (!if_none_match.empty()) {
    const auto comma = if_none_match.find(',');
    std::string_view tag = trim(if_none_match.substr(0, comma));
    if_none_match =
        comma == std::string_view::npos ? std::string_view{} : if_none_match.substr(comma + 1);
    if (tag == "*") return true;
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (tag == etag) return true;
  }
  return false;
}

PictureFiles::PictureFiles(db::Database& db, std::optional<http::StaticFiles> legacy)
    : db_(db), legacy_(std::move(legacy)) {}

http::Response PictureFiles::serve(const http::Request& request, std::string_view raw_path) const {
  // Any other method gets 405 with the allowed methods listed.
  if (request.method != "GET" && request.method != "HEAD") {
    http::Response response = http::Response::error(http::method_not_allowed());
    response.headers.set("Allow", "GET, HEAD, OPTIONS");
    return response;
  }
  // The legacy folder still receives raw_path as given; only the table lookup uses the form
  // without the leading slash.
  const std::string_view relative = raw_path.starts_with('/') ? raw_path.substr(1) : raw_path;
  if (is_stored_picture_path(relative)) {
    const auto condition = request.headers.get("If-None-Match");
    const bool revalidation = condition && matches_etag(*condition, picture_etag(relative));
    // Asks for the bytes only when no 304 will be sent, so *file->contenu below is filled whenever
    // it is read.
    const auto file =
        db_.read([&](db::Connection& c) { return PictureStore::find(c, relative, !revalidation); });
    if (file) {
      http::Response response;
      describe(response, relative);
      if (revalidation) {
        response.status = 304;
        return response;
      }
      response.status = 200;
      response.headers.set("Content-Type", file->type_mime);
      response.body = std::move(*file->contenu);
      return response;
    }
  }
  if (!legacy_) return http::Response::error(http::not_found());
  http::Response response = legacy_->serve_path(request, raw_path);
  // A legacy file under a stored-picture name gets the same caching headers as a stored one.
  if (response.status == 200 && is_stored_picture_path(relative)) describe(response, relative);
  return response;
}

}  // namespace tobaro::catalog
