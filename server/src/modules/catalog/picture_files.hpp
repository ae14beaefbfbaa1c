#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "db/database.hpp"
#include "http/request.hpp"
#include "http/response.hpp"
#include "http/static_files.hpp"
#include "modules/catalog/picture_store.hpp"

namespace tobaro::catalog {

// The answers under /storage: product pictures from the table, and, for a path the table does
// not hold, whatever the public folder holds (pictures older versions wrote as files).
class PictureFiles {
 public:
  // `legacy` serves the public folder; none when there is no such folder.
  PictureFiles(db::Database& db, std::optional<http::StaticFiles> legacy);

  // GET/HEAD answer for `raw_path`, the rest of the address after "/storage".
  http::Response serve(const http::Request& request, std::string_view raw_path) const;

 private:
  db::Database& db_;
  std::optional<http::StaticFiles> legacy_;
};

// The entity tag of the stored picture at `relative`: its name, which is never reused.
std::string picture_etag(std::string_view relative);
// Whether an If-None-Match value lists `etag` (weak or strong) or is "*".
bool matches_etag(std::string_view if_none_match, std::string_view etag);

}  // namespace tobaro::catalog
