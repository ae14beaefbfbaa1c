#include "http/body_reader.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "http/errors.hpp"
#include "util/decimal.hpp"

namespace tobaro::http {

std::optional<std::int64_t> thousandths_from_json(const Json& value) {
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / util::kThousandth;
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(kLimit)) return std::nullopt;
    return static_cast<std::int64_t>(number) * util::kThousandth;
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number > kLimit || number < -kLimit) return std::nullopt;
    return number * util::kThousandth;
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    if (ec != std::errc{}) return std::nullopt;
    return util::parse_thousandths(std::string_view(buffer, end - buffer));
  }
  if (value.is_string()) return util::parse_thousandths(value.get_ref<const std::string&>());
  return std::nullopt;
}

BodyReader::BodyReader(const Json& body) : body_(body) {
  if (!body_.is_object()) throw bad_request("Le corps de la requête doit être un objet JSON.");
}

BodyReader::BodyReader(const MultipartForm& form)
    : form_(Json::object()), body_(form_), from_form_(true) {
  for (const auto& [name, text] : form.texts()) form_[std::string(name)] = std::string(text);
}

BodyReader::BodyReader(const Json& object, BodyReader& parent, std::string key_prefix)
    : body_(object),
      from_form_(parent.from_form_),
      parent_(&parent),
      key_prefix_(std::move(key_prefix)) {
  if (!body_.is_object()) throw bad_request("Le corps de la requête doit être un objet JSON.");
}

const Json* BodyReader::find(std::string_view field) const {
  const auto it = body_.find(field);
  if (it == body_.end() || it->is_null()) return nullptr;
  return &*it;
}

const Json* BodyReader::find_number(std::string_view field) const {
  const Json* value = find(field);
  if (value && from_form_ && value->is_string() &&
      trim(value->get_ref<const std::string&>()).empty()) {
    return nullptr;
  }
  return value;
}

bool BodyReader::has(std::string_view field) const { return find(field) != nullptr; }

void BodyReader::add_error(std::string_view field, std::string message) {
  if (parent_) {
    parent_->add_error(key_prefix_ + std::string(field), std::move(message));
    return;
  }
  const std::string key(field);
  if (!errors_.contains(key)) errors_[key] = Json::array();
  errors_[key].push_back(std::move(message));
}

bool BodyReader::has_error(std::string_view field) const {
  if (parent_) return parent_->has_error(key_prefix_ + std::string(field));
  return errors_.contains(std::string(field));
}

std::optional<std::string> BodyReader::text(std::string_view field, const TextRule& rule) {
  const Json* value = find(field);
  if (!value) {
    if (rule.required) add_error(field, fmt::format("{} est obligatoire.", rule.label));
    return std::nullopt;
  }
  if (rule.accept_number && value->is_number()) return value->dump();
  if (!value->is_string()) {
    add_error(field, fmt::format("{} doit être un texte.", rule.label));
    return std::nullopt;
  }
  const std::string& raw = value->get_ref<const std::string&>();
  if (!valid_utf8(raw)) {  // only a form's text can be: a JSON body is checked when parsed
    add_error(field,
              fmt::format("{} contient des caractères illisibles (UTF-8 attendu).", rule.label));
    return std::nullopt;
  }
  std::string result = rule.trim ? trim(raw) : raw;
  const std::size_t length = utf8_length(result);
  if (result.empty() && rule.required) {
    add_error(field, fmt::format("{} est obligatoire.", rule.label));
    return std::nullopt;
  }
  if (length < rule.min_length && !(result.empty() && !rule.required)) {
    add_error(field,
              fmt::format("{} doit contenir au moins {} caractères.", rule.label, rule.min_length));
    return std::nullopt;
  }
  if (length > rule.max_length) {
    add_error(field, rule.too_long.empty()
                         ? fmt::format("{} ne doit pas dépasser {} caractères.", rule.label,
                                       rule.max_length)
                         : fmt::format(fmt::runtime(rule.too_long), rule.max_length));
    return std::nullopt;
  }
  return result;
}

std::optional<std::int64_t> BodyReader::integer(std::string_view field, const IntegerRule& rule) {
  const auto add = [&](std::string message) {
    add_error(field, rule.message.empty() ? std::move(message) : std::string(rule.message));
  };
  const Json* value = find(field);
  if (!value) {
    if (rule.required) add(fmt::format("{} est obligatoire.", rule.label));
    return std::nullopt;
  }
  std::optional<std::int64_t> number;
  if (value->is_number_integer()) {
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
    if (!text.empty() && ec == std::errc{} && end == text.data() + text.size()) number = parsed;
  }
  if (!number) {
    add(fmt::format("{} doit être un nombre entier.", rule.label));
    return std::nullopt;
  }
  if (*number < rule.min || *number > rule.max) {
    add(fmt::format("{} doit être entre {} et {}.", rule.label, rule.min, rule.max));
    return std::nullopt;
  }
  return number;
}

std::optional<std::int64_t> BodyReader::money(std::string_view field, const MoneyRule& rule) {
  const auto refuse = [&](std::string_view detail) -> std::optional<std::int64_t> {
    add_error(field, rule.message.empty() ? fmt::format("{} {}", rule.label, detail)
                                          : std::string(rule.message));
    return std::nullopt;
  };
  const Json* value = find_number(field);
  if (!value) return rule.required ? refuse("est obligatoire.") : std::nullopt;
  std::optional<std::int64_t> amount;
  if (from_form_ && value->is_string()) {
    amount = util::parse_whole(value->get_ref<const std::string&>());
  } else if (const auto thousandths = thousandths_from_json(*value);
             thousandths && *thousandths % util::kThousandth == 0) {
    amount = *thousandths / util::kThousandth;
  }
  if (!amount) return refuse("doit être un nombre entier de FCFA.");
  if (*amount < rule.min) {
    return refuse(*amount < 0 ? "ne peut pas être négatif." : "est trop bas.");
  }
  if (*amount > rule.max) return refuse("est trop élevé.");
  return amount;
}

std::optional<std::int64_t> BodyReader::quantity(std::string_view field, const QuantityRule& rule) {
  const auto refuse = [&](std::string_view detail) -> std::optional<std::int64_t> {
    add_error(field, rule.message.empty() ? fmt::format("{} {}", rule.label, detail)
                                          : std::string(rule.message));
    return std::nullopt;
  };
  const Json* value = find_number(field);
  if (!value) return rule.required ? refuse("est obligatoire.") : std::nullopt;
  const auto thousandths = thousandths_from_json(*value);
  if (!thousandths) return refuse("doit être un nombre (au plus trois décimales).");
  if (rule.whole && *thousandths % util::kThousandth != 0) {
    return refuse("doit être un nombre entier.");
  }
  if (*thousandths < rule.min) {
    return refuse(*thousandths < 0 ? "ne peut pas être négative." : "est trop basse.");
  }
  if (*thousandths > rule.max) return refuse("est trop élevée.");
  return thousandths;
}

std::optional<bool> BodyReader::boolean(std::string_view field, std::string_view label,
                                        bool required) {
  return boolean(field, BooleanRule{.label = label, .required = required});
}

std::optional<bool> BodyReader::boolean(std::string_view field, const BooleanRule& rule) {
  const Json* value = find(field);
  if (!value) {
    if (rule.required) add_error(field, fmt::format("{} est obligatoire.", rule.label));
    return std::nullopt;
  }
  if (value->is_boolean()) return value->get<bool>();
  if (rule.accept_number && value->is_number_integer()) return value->get<std::int64_t>() != 0;
  add_error(field, rule.message.empty() ? fmt::format("{} doit être vrai ou faux.", rule.label)
                                        : std::string(rule.message));
  return std::nullopt;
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
  if (parent_) return parent_->finish();
  if (!errors_.empty()) throw unprocessable(errors_);
}

}  // namespace tobaro::http
