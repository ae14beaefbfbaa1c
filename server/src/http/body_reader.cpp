/*
 * Validates the fields of a JSON request body one at a time: each typed reader looks the field up,
 * checks type and limits, and records French messages per field instead of throwing. Callers read
 * every field they need, then call finish(), which throws one 422 holding all recorded messages.
 * The reader keeps a reference to the body, so that Json must outlive it.
 */
#include "http/body_reader.hpp"

#include <fmt/format.h>

#include <charconv>

#include "http/errors.hpp"

namespace tobaro::http {

BodyReader::BodyReader(const Json& body) : body_(body) {
  if (!body_.is_object()) throw bad_request("Le corps de la requête doit être un objet JSON.");
}

const Json* BodyReader::find(std::string_view field) const {
  const auto it = body_.find(field);
  // A present null reads as missing, so optional fields may be sent as null.
  if (it == body_.end() || it->is_null()) return nullptr;
  return &*it;
}

bool BodyReader::has(std::string_view field) const { return find(field) != nullptr; }

void BodyReader::add_error(std::string_view field, std::string message) {
  const std::string key(field);
  // The first message for a field creates its array; later ones append, so one field can carry
  // several.
  if (!errors_.contains(key)) errors_[key] = Json::array();
  errors_[key].push_back(std::move(message));
}

bool BodyReader::has_error(std::string_view field) const {
  return errors_.contains(std::string(field));
}

std::optional<std::string> BodyReader::text(std::string_view field, const TextRule& rule) {
  const Json* value = find(field);
  if (!value) {
    if (rule.required) add_error(field, fmt::format("{} est obligatoire.", rule.label));
    return std::nullopt;
  }
  if (!value->is_string()) {
    add_error(field, fmt::format("{} doit être un texte.", rule.label));
    return std::nullopt;
  }
  const std::string& raw = value->get_ref<const std::string&>();
  std::string result = rule.trim ? trim(raw) : raw;
  const std::size_t length = utf8_length(result);
  // Emptiness is judged after trimming: "   " for a required field is reported as missing.
  if (result.empty() && rule.required) {
    add_error(field, fmt::format("{} est obligatoire.", rule.label));
    return std::nullopt;
  }
  // An empty optional text skips the minimum and is returned as "", not nullopt; with min_length
  // 3, " ab " trims to "ab", length 2, and is refused.
  if (length < rule.min_length && !(result.empty() && !rule.required)) {
    add_error(field,
              fmt::format("{} doit contenir au moins {} caractères.", rule.label, rule.min_length));
    return std::nullopt;
  }
  if (length > rule.max_length) {
    add_error(field,
              fmt::format("{} ne doit pas dépasser {} caractères.", rule.label, rule.max_length));
    return std::nullopt;
  }
  return result;
}

std::optional<std::int64_t> BodyReader::integer(std::string_view field, const IntegerRule& rule) {
  const Json* value = find(field);
  if (!value) {
    if (rule.required) add_error(field, fmt::format("{} est obligatoire.", rule.label));
    return std::nullopt;
  }
  std::optional<std::int64_t> number;
  if (value->is_number_integer()) {
    // A JSON integer above the int64 maximum, such as 2^63, gets the same "not an integer" message
    // as a float or a string.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      number = std::nullopt;
    } else {
      number = value->get<std::int64_t>();
    }
  } else if (value->is_string() && rule.accept_text) {
    const std::string text = trim(value->get_ref<const std::string&>());
    std::int64_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole trimmed text must parse: "12a" stops early and "+12" is refused by from_chars,
    // both leaving number empty.
    if (!text.empty() && ec == std::errc{} && end == text.data() + text.size()) number = parsed;
  }
  if (!number) {
    add_error(field, fmt::format("{} doit être un nombre entier.", rule.label));
    return std::nullopt;
  }
  // The range is checked only once a value was read, so a field gets at most one of the two
  // messages.
  if (*number < rule.min || *number > rule.max) {
    add_error(field, fmt::format("{} doit être entre {} et {}.", rule.label, rule.min, rule.max));
    return std::nullopt;
  }
  return number;
}

std::optional<bool> BodyReader::boolean(std::string_view field, std::string_view label,
                                        bool required) {
  const Json* value = find(field);
  if (!value) {
    if (required) add_error(field, fmt::format("{} est obligatoire.", label));
    return std::nullopt;
  }
  // Only JSON true or false is accepted; "true" as text or 1 is refused.
  if (!value->is_boolean()) {
    add_error(field, fmt::format("{} doit être vrai ou faux.", label));
    return std::nullopt;
  }
  return value->get<bool>();
}

const Json* BodyReader::object(std::string_view field, std::string_view label, bool required) {
  const Json* value = find(field);
  if (!value) {
    if (required) add_error(field, fmt::format("{} est obligatoire.", label));
    return nullptr;
  }
  if (!value->is_object()) {
    add_error(field, fmt::format("{} doit être un objet.", label));
    return nullptr;
  }
  return value;
}

void BodyReader::finish() const {
  if (!errors_.empty()) throw unprocessable(errors_);
}

}  // namespace tobaro::http
