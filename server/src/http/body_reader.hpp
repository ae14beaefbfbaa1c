#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "domain/text.hpp"
#include "http/json.hpp"

namespace tobaro::http {

// `label` names the field in messages, with its article: "Le nom", "L'adresse email".
struct TextRule {
  std::string_view label;
  bool required = false;
  std::size_t min_length = 0;  // in characters, after trimming
  std::size_t max_length = 255;
  bool trim = true;  // passwords keep their blanks
};

struct IntegerRule {
  std::string_view label;
  bool required = false;
  std::int64_t min = std::numeric_limits<std::int64_t>::min();
  std::int64_t max = std::numeric_limits<std::int64_t>::max();
  // Select boxes of the interface send ids as text: "12" is then read as 12.
  bool accept_text = false;
};

// Reads one call's JSON body. Only the fields a call asks for are ever read, so anything else
// a client sends is ignored (a whitelist by construction). Problems are gathered per field and
// thrown together by finish() as one 422 whose `errors` lists them in the order read.
// A null value counts as absent.
class BodyReader {
 public:
  // Throws 400 when the body is not a JSON object.
  explicit BodyReader(const Json& body);

  bool has(std::string_view field) const;

  // Trimmed text; absent or invalid gives nullopt (an error is recorded when invalid or
  // required).
  std::optional<std::string> text(std::string_view field, const TextRule& rule);
  std::optional<std::int64_t> integer(std::string_view field, const IntegerRule& rule);
  std::optional<bool> boolean(std::string_view field, std::string_view label,
                              bool required = false);
  // A nested object, or null when absent or not an object (recorded as an error then).
  const Json* object(std::string_view field, std::string_view label, bool required = false);

  void add_error(std::string_view field, std::string message);
  bool has_error(std::string_view field) const;
  bool failed() const { return !errors_.empty(); }

  // Throws ApiError 422 with every recorded message.
  void finish() const;

 private:
  const Json* find(std::string_view field) const;

  const Json& body_;
  Json errors_ = Json::object();
};

using domain::trim;
using domain::utf8_length;
using domain::utf8_sequence_length;
using domain::valid_utf8;

}  // namespace tobaro::http
