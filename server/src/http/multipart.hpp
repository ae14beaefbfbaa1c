#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tobaro::http {

// One uploaded file of a form.
struct FormFile {
  std::string filename;      // as the client named it; never used as a path
  std::string content_type;  // as the client declared it; not trusted
  std::string_view data;     // points into the request body
};

// What a form may contain. Fields are whitelisted: a part with another name is skipped, never
// read. A text field must not carry a file and a file field must carry one.
struct FormRules {
  std::vector<std::string_view> text_fields;
  std::vector<std::string_view> file_fields;
  std::size_t max_text_bytes = 64 * 1024;  // per text field
  std::size_t max_file_bytes = 2 * 1024 * 1024;
  std::size_t max_parts = 100;
  // French text of the 413 answer for a file above max_file_bytes.
  std::string_view file_too_large = "Le fichier envoyé est trop volumineux.";
};

// A multipart/form-data body, parsed strictly: the boundary comes from the content type, the
// body must open with it and end with the closing delimiter, every part names itself in a
// form-data disposition, and a field appears at most once. The parsed form points into the
// body, which must outlive it.
class MultipartForm {
 public:
  // Throws ApiError: 400 for a body that is not such a form or is malformed, 413 for a file
  // above the limit, 422 for a text field above its limit.
  static MultipartForm parse(std::optional<std::string_view> content_type, std::string_view body,
                             const FormRules& rules);

  // A text field as sent, or nullopt when absent.
  std::optional<std::string_view> text(std::string_view name) const;
  // Every text field as sent, in the order of the body.
  std::vector<std::pair<std::string_view, std::string_view>> texts() const;
  // A file field; nullopt when absent or sent empty (a file input left blank).
  std::optional<FormFile> file(std::string_view name) const;

 private:
  struct Field {
    std::string name;
    std::optional<FormFile> file;
    std::string_view text;
  };
  std::vector<Field> fields_;
};

// The boundary parameter of a multipart/form-data content type, or nullopt.
std::optional<std::string> multipart_boundary(std::string_view content_type);

}  // namespace tobaro::http
