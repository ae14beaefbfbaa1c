/*
 * Parses a multipart/form-data body held entirely in memory, in one pass. MultipartForm::parse
 * takes the boundary through multipart_boundary and walks the body delimiter by delimiter. It
 * reads each part's header block with parse_part_headers, which relies on parse_header_value for
 * Content-Disposition. Only parts whose names the FormRules list are kept, as views into the body.
 * Every structural fault gives the same 400 text through malformed().
 */
#include "http/multipart.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "http/errors.hpp"
#include "http/headers.hpp"
#include "http/json.hpp"

namespace tobaro::http {
namespace {

constexpr std::string_view kNotMultipart =
    "Le formulaire doit être envoyé au format multipart/form-data.";
constexpr std::string_view kMalformed = "Le formulaire envoyé est mal formé.";
// Caps one part's header block; a longer block is refused instead of parsed.
constexpr std::size_t kMaxHeaderBlock = 8 * 1024;
constexpr std::string_view kCrlf = "\r\n";

[[noreturn]] void malformed() { throw bad_request(kMalformed); }

std::string_view trim_view(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

struct HeaderValue {
  std::string value;  // the part before the first ';'
  std::vector<std::pair<std::string, std::string>> params;
};

// `type; name="value"; other=token`. Quoted strings may hold escaped characters.
std::optional<HeaderValue> parse_header_value(std::string_view text) {
  HeaderValue result;
  // Example: `form-data; name="a\"b"; filename=x.png` gives value "form-data" and the parameters
  // name=a"b and filename=x.png.
  const auto semicolon = text.find(';');
  result.value = std::string(trim_view(text.substr(0, semicolon)));
  if (semicolon == std::string_view::npos) return result;
  std::string_view rest = text.substr(semicolon + 1);
  while (true) {
    rest = trim_view(rest);
    if (rest.empty()) break;
    const auto equals = rest.find('=');
    // A parameter without '=' invalidates the whole header; it is not skipped.
    if (equals == std::string_view::npos) return std::nullopt;
    std::string name(trim_view(rest.substr(0, equals)));
    // Names are lowered so that "Name" matches the lowercase lookups in param(); values keep their
    // case.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    rest = trim_view(rest.substr(equals + 1));
    std::string value;
    if (!rest.empty() && rest.front() == '"') {
      std::size_t i = 1;
      bool closed = false;
      for (; i < rest.size(); ++i) {
        // A backslash takes the next character literally. A backslash as the last character is
        // kept as is, and the string then ends unclosed.
        if (rest[i] == '\\' && i + 1 < rest.size()) {
          value += rest[++i];
        } else if (rest[i] == '"') {
          closed = true;
          break;
        } else {
          value += rest[i];
        }
      }
      if (!closed) return std::nullopt;
      rest = rest.substr(i + 1);
      rest = trim_view(rest);
      // After a closing quote only blanks and then ';' may follow, so `name="a"x` is refused.
      if (!rest.empty()) {
        if (rest.front() != ';') return std::nullopt;
        rest.remove_prefix(1);
      }
    } else {
      const auto end = rest.find(';');
      value = std::string(trim_view(rest.substr(0, end)));
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    result.params.emplace_back(std::move(name), std::move(value));
  }
  return result;
}

// Returns the first parameter of that name; later duplicates are ignored. The name must be given
// in lowercase.
const std::string* param(const HeaderValue& header, std::string_view name) {
  for (const auto& [key, value] : header.params) {
    if (key == name) return &value;
  }
  return nullptr;
}

struct PartHeaders {
  std::string name;
  std::optional<std::string> filename;
  std::string content_type;
};

// The block ends before the blank line, so its last line has no CRLF and runs to the end of the
// text.
PartHeaders parse_part_headers(std::string_view block) {
  PartHeaders part;
  bool disposition_seen = false;
  while (!block.empty()) {
    const auto end = block.find(kCrlf);
    const std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view{} : block.substr(end + 2);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) malformed();
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = line.substr(colon + 1);
    if (iequals(name, "Content-Disposition")) {
      // A second Content-Disposition is refused, so one part cannot name two fields.
      if (disposition_seen) malformed();
      disposition_seen = true;
      const auto header = parse_header_value(value);
      if (!header || !iequals(header->value, "form-data")) malformed();
      const std::string* field = param(*header, "name");
      if (!field || field->empty()) malformed();
      part.name = *field;
      // Any filename parameter, even an empty one, marks the part as carrying a file.
      if (const std::string* filename = param(*header, "filename")) part.filename = *filename;
    } else if (iequals(name, "Content-Type")) {
      part.content_type = std::string(trim_view(value));
    }
  }
  if (!disposition_seen) malformed();
  return part;
}

bool listed(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// The boundary may be quoted, since parse_header_value unquotes it: `multipart/form-data;
// boundary="ab c"` gives "ab c".
std::optional<std::string> multipart_boundary(std::string_view content_type) {
  const auto header = parse_header_value(content_type);
  if (!header || !iequals(header->value, "multipart/form-data")) return std::nullopt;
  const std::string* boundary = param(*header, "boundary");
  // RFC 2046: 1 to 70 characters, not ending with a space.
  if (!boundary || boundary->empty() || boundary->size() > 70 || boundary->back() == ' ') {
    return std::nullopt;
  }
  return *boundary;
}

MultipartForm MultipartForm::parse(std::optional<std::string_view> content_type,
                                   std::string_view body, const FormRules& rules) {
  const auto boundary = content_type ? multipart_boundary(*content_type) : std::nullopt;
  if (!boundary) throw bad_request(kNotMultipart);
  const std::string delimiter = "--" + *boundary;
  // Every delimiter after the first carries its leading CRLF, which therefore belongs to the
  // delimiter and not to the previous part's data.
  const std::string inner_delimiter = "\r\n" + delimiter;

  if (!body.starts_with(delimiter)) malformed();
  std::size_t position = delimiter.size();
  MultipartForm form;
  std::size_t parts = 0;
  while (true) {
    const std::string_view after = body.substr(position);
    // With boundary "b", the body `--b\r\nContent-Disposition: form-data;
    // name="x"\r\n\r\nhi\r\n--b--` yields one part, x = "hi".
    if (after.starts_with("--")) break;  // closing delimiter; the epilogue is ignored
    if (!after.starts_with(kCrlf)) malformed();
    position += 2;

    const auto headers_end = body.find("\r\n\r\n", position);
    if (headers_end == std::string_view::npos || headers_end - position > kMaxHeaderBlock) {
      malformed();
    }
    PartHeaders headers = parse_part_headers(body.substr(position, headers_end - position));
    const std::size_t data_start = headers_end + 4;
    // A part's data runs to the next CRLF followed by the delimiter. It may hold any bytes except
    // that sequence.
    const auto data_end = body.find(inner_delimiter, data_start);
    if (data_end == std::string_view::npos) malformed();
    const std::string_view data = body.substr(data_start, data_end - data_start);
    position = data_end + inner_delimiter.size();

    // Skipped parts count too, and their headers are checked first, so a malformed unlisted part
    // still fails the form.
    if (++parts > rules.max_parts) malformed();
    const bool is_text = listed(rules.text_fields, headers.name);
    const bool is_file = listed(rules.file_fields, headers.name);
    if (!is_text && !is_file) continue;
    const bool duplicate = std::any_of(form.fields_.begin(), form.fields_.end(),
                                       [&](const Field& f) { return f.name == headers.name; });
    if (duplicate) malformed();

    Field field;
    field.name = std::move(headers.name);
    // A name listed in both lists is treated as text.
    if (is_text) {
      if (headers.filename) malformed();
      if (data.size() > rules.max_text_bytes) {
        throw unprocessable(
            Json{{field.name, Json::array({fmt::format("Le champ « {} » dépasse {} octets.",
                                                       field.name, rules.max_text_bytes)})}});
      }
      field.text = data;
    } else {
      if (!headers.filename) malformed();
      if (data.size() > rules.max_file_bytes) {
        throw ApiError(413, std::string(rules.file_too_large));
      }
      // A blank file input, with an empty filename and no data, is stored without a file. file()
      // then answers nullopt, but the name still counts for duplicates.
      if (!data.empty() || !headers.filename->empty()) {
        field.file = FormFile{*headers.filename, std::move(headers.content_type), data};
      }
    }
    form.fields_.push_back(std::move(field));
  }
  return form;
}

std::optional<std::string_view> MultipartForm::text(std::string_view name) const {
  for (const Field& field : fields_) {
    if (field.name == name && !field.file) return field.text;
  }
  return std::nullopt;
}

std::vector<std::pair<std::string_view, std::string_view>> MultipartForm::texts() const {
  std::vector<std::pair<std::string_view, std::string_view>> result;
  for (const Field& field : fields_) {
    if (!field.file) result.emplace_back(field.name, field.text);
  }
  return result;
}

std::optional<FormFile> MultipartForm::file(std::string_view name) const {
  for (const Field& field : fields_) {
    if (field.name == name && field.file) return field.file;
  }
  return std::nullopt;
}

}  // namespace tobaro::http
