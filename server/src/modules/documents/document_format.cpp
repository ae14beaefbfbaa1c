/*
 * Small text helpers shared by the printed documents: quantities, invoice numbers, instants read
 * from stored text and written as dd/MM/yyyy, and payment method labels. Each works on its
 * arguments alone. The ASCII case and trim helpers apply the C character functions byte by byte.
 */
#include "modules/documents/document_format.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "util/decimal.hpp"

namespace tobaro::documents {
namespace {

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// Accepts only the digits 0..9 and answers none on any other byte; an empty view answers 0.
// Callers pass two or four characters, so the value cannot overflow.
std::optional<int> digits(std::string_view text) {
  int value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  return value;
}

}  // namespace

std::string quantity(std::int64_t thousandths) {
  std::string text = util::format_thousandths(thousandths);
  // Only the decimal point is swapped for a comma; the rest is as util::format_thousandths writes
  // it.
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

std::string invoice_number(int year, std::int64_t id) {
  // The padding is a minimum: (2025, 123456) gives "FAC-2025-123456".
  return fmt::format("FAC-{:04d}-{:05d}", year, id);
}

std::optional<DateTime> parse_instant(std::string_view text) {
  text = trim(text);
  // The date part needs dashes at positions 4 and 7; the day is checked against 1..31 only, not
  // against its month, and anything after the minutes (seconds, fraction, zone) is ignored.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  DateTime at;
  const auto year = digits(text.substr(0, 4));
  const auto month = digits(text.substr(5, 2));
  const auto day = digits(text.substr(8, 2));
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
    return std::nullopt;
  }
  at.year = *year;
  at.month = *month;
  at.day = *day;
  if (text.size() == 10) return at;
  // Text of 11 to 15 characters answers none, as does a separator other than 'T' or a space, or a
  // missing colon at position 13.
  if (text.size() < 16 || (text[10] != 'T' && text[10] != ' ') || text[13] != ':') {
    return std::nullopt;
  }
  const auto hour = digits(text.substr(11, 2));
  const auto minute = digits(text.substr(14, 2));
  if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
  at.hour = *hour;
  at.minute = *minute;
  return at;
}

std::string day_month_year(const DateTime& at) {
  return fmt::format("{:02d}/{:02d}/{:04d}", at.day, at.month, at.year);
}

std::string day_month_year_time(const DateTime& at) {
  return fmt::format("{} {:02d}:{:02d}", day_month_year(at), at.hour, at.minute);
}

std::string payment_label(std::string_view moyen_paiement, std::string_view statut) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kLabels{{
      {"especes", "Espèces"},
      {"contant", "Comptant / Espèces"},
      {"wave", "Wave Mobile Money"},
      {"om", "Orange Money"},
      {"orange_money", "Orange Money"},
      {"moov", "Moov Money"},
      {"moov_money", "Moov Money"},
      {"momo", "Moov Money"},
      {"mtn_momo", "Moov Money"},
      {"carte", "Carte Bancaire"},
      {"card", "Carte Bancaire"},
      {"cheque", "Chèque"},
      {"credit", "Crédit (À terme)"},
  }};
  // The method is trimmed first; a blank method falls back to the trimmed status, then to cash.
  // Matching uses the lowercased text, so " Wave " gives "Wave Mobile Money", while an unknown
  // "paypal" comes back as "PAYPAL".
  std::string_view method = trim(moyen_paiement);
  if (method.empty()) method = trim(statut);
  if (method.empty()) return "Espèces";
  const std::string key = lower_ascii(method);
  for (const auto& [value, label] : kLabels) {
    if (value == key) return std::string(label);
  }
  return upper_ascii(method);
}

}  // namespace tobaro::documents
