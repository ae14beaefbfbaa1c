#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "domain/text.hpp"
#include "http/json.hpp"
#include "http/multipart.hpp"

namespace tobaro::http {

// `label` names the field in messages, with its article: "Le nom", "L'adresse email".
struct TextRule {
  std::string_view label;
  bool required = false;
  std::size_t min_length = 0;  // in characters, after trimming
  std::size_t max_length = 255;
  bool trim = true;  // passwords keep their blanks
  // A number is taken as its JSON writing (a phone number sent as 771234567), unchecked.
  bool accept_number = false;
  // Replaces "{label} ne doit pas dépasser {max} caractères."; "{}" stands for the maximum.
  std::string_view too_long;
};

struct BooleanRule {
  std::string_view label;
  bool required = false;
  bool accept_number = false;  // 0 is false, any other integer true
  std::string_view message;    // replaces "{label} doit être vrai ou faux."
};

struct IntegerRule {
  std::string_view label;
  bool required = false;
  std::int64_t min = std::numeric_limits<std::int64_t>::min();
  std::int64_t max = std::numeric_limits<std::int64_t>::max();
  // Select boxes of the interface send ids as text: "12" is then read as 12.
  bool accept_text = false;
  std::string_view message;  // replaces every message of the field when set
};

// Money in whole FCFA. A number or its text ("1500", 1500.0) is read; a fraction, a value out
// of [min, max] or anything else is refused. Messages, with `label` first: "doit être un nombre
// entier de FCFA.", "ne peut pas être négatif.", "est trop élevé."; `message` replaces all of
// them (and the "obligatoire" one) when a screen shows one text for the field.
struct MoneyRule {
  std::string_view label;
  bool required = false;
  std::int64_t min = 0;
  std::int64_t max = std::numeric_limits<std::int64_t>::max();
  std::string_view message;
};

// A quantity in thousandths: an integer, a decimal number (at most three decimals) or its
// text. Messages, with `label` first: "doit être un nombre (au plus trois décimales).", "ne
// peut pas être négative.", "est trop élevée."; `message` replaces all of them.
struct QuantityRule {
  std::string_view label;
  bool required = false;
  std::int64_t min = 0;  // thousandths
  std::int64_t max = std::numeric_limits<std::int64_t>::max();
  bool whole = false;  // whole units only
  std::string_view message;
};

// Reads one call's JSON body. Only the fields a call asks for are ever read, so anything else
// a client sends is ignored (a whitelist by construction). Problems are gathered per field and
// thrown together by finish() as one 422 whose `errors` lists them in the order read.
// A null value counts as absent.
class BodyReader {
 public:
  // Throws 400 when the body is not a JSON object.
  explicit BodyReader(const Json& body);
  // The text fields of a form, read as a JSON object of texts: numbers are then read from
  // their text, and a blank number counts as absent (forms send "" for "unchanged").
  explicit BodyReader(const MultipartForm& form);
  // A nested object of the body (a line of a list) whose problems are filed in `parent`
  // under `key_prefix` + field name ("produits.3.prix"). `parent` must outlive it.
  BodyReader(const Json& object, BodyReader& parent, std::string key_prefix);

  BodyReader(const BodyReader&) = delete;
  BodyReader& operator=(const BodyReader&) = delete;

  bool has(std::string_view field) const;

  // Trimmed text; absent or invalid gives nullopt (an error is recorded when invalid or
  // required).
  std::optional<std::string> text(std::string_view field, const TextRule& rule);
  std::optional<std::int64_t> integer(std::string_view field, const IntegerRule& rule);
  std::optional<std::int64_t> money(std::string_view field, const MoneyRule& rule);
  std::optional<std::int64_t> quantity(std::string_view field, const QuantityRule& rule);
  std::optional<bool> boolean(std::string_view field, std::string_view label,
                              bool required = false);
  std::optional<bool> boolean(std::string_view field, const BooleanRule& rule);
  // The value as sent, null when absent: for the few fields read in a way of their own.
  const Json* value(std::string_view field) const { return find(field); }
  // A nested object, or null when absent or not an object (recorded as an error then).
  const Json* object(std::string_view field, std::string_view label, bool required = false);

  void add_error(std::string_view field, std::string message);
  bool has_error(std::string_view field) const;
  bool failed() const { return parent_ ? parent_->failed() : !errors_.empty(); }

  // Throws ApiError 422 with every recorded message.
  void finish() const;

 private:
  const Json* find(std::string_view field) const;
  // Like find, but a form's blank text is absent.
  const Json* find_number(std::string_view field) const;

  Json form_;  // the form's texts, when reading a form
  const Json& body_;
  bool from_form_ = false;
  BodyReader* parent_ = nullptr;
  std::string key_prefix_;
  Json errors_ = Json::object();
};

// A quantity from a JSON value, in thousandths: an integer, a decimal number or its text.
// A decimal number is read back through its shortest decimal writing, so 2.7 is 2700 exactly
// and 0.0005 is refused (more than three decimals), never rounded in binary.
std::optional<std::int64_t> thousandths_from_json(const Json& value);

using domain::trim;
using domain::utf8_length;
using domain::utf8_sequence_length;
using domain::valid_utf8;

}  // namespace tobaro::http
