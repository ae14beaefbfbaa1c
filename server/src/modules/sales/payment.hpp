#pragma once

#include <optional>
#include <string_view>

namespace tobaro::sales {

// How a firm sale is paid: at once, or (part of it) owed.
enum class PaymentType { contant, credit };

// Where the money goes; `credit` is the method of every credit sale.
enum class PaymentMethod { especes, wave, orange_money, moov_money, carte, credit };

inline std::optional<PaymentType> parse_payment_type(std::string_view text) {
  if (text == "contant") return PaymentType::contant;
  if (text == "credit") return PaymentType::credit;
  return std::nullopt;
}

// "om" is what older tills send for Orange Money.
inline std::optional<PaymentMethod> parse_payment_method(std::string_view text) {
  if (text == "especes") return PaymentMethod::especes;
  if (text == "wave") return PaymentMethod::wave;
  if (text == "orange_money" || text == "om") return PaymentMethod::orange_money;
  if (text == "moov_money") return PaymentMethod::moov_money;
  if (text == "carte") return PaymentMethod::carte;
  if (text == "credit") return PaymentMethod::credit;
  return std::nullopt;
}

inline std::string_view to_string(PaymentType type) {
  return type == PaymentType::credit ? "credit" : "contant";
}

inline std::string_view to_string(PaymentMethod method) {
  switch (method) {
    case PaymentMethod::especes:
      return "especes";
    case PaymentMethod::wave:
      return "wave";
    case PaymentMethod::orange_money:
      return "orange_money";
    case PaymentMethod::moov_money:
      return "moov_money";
    case PaymentMethod::carte:
      return "carte";
    case PaymentMethod::credit:
      return "credit";
  }
  return "especes";
}

// The treasury account that receives a firm sale's money, by payment method (a credit sale's
// advance is paid in cash).
inline std::string_view treasury_account(PaymentMethod moyen) {
  switch (moyen) {
    case PaymentMethod::wave:
      return "5521";
    case PaymentMethod::orange_money:
      return "5522";
    case PaymentMethod::moov_money:
      return "5523";
    case PaymentMethod::carte:
      return "521";
    case PaymentMethod::especes:
    case PaymentMethod::credit:
      return "571";
  }
  return "571";
}

}  // namespace tobaro::sales
