#pragma once

#include <cstdint>
#include <stdexcept>

#include "util/decimal.hpp"

namespace tobaro::util {

// Money and quantity arithmetic that refuses to wrap. A wrapped sum is not an error anyone
// sees: twenty lines of 10^18 FCFA become a plausible 1 000 F sale. Every sum and product on
// a write path goes through these, and the caller turns `Overflow` into a refusal.
class Overflow : public std::overflow_error {
 public:
  Overflow() : std::overflow_error("64-bit amount overflow") {}
};

inline std::int64_t checked_add(std::int64_t a, std::int64_t b) {
  std::int64_t result = 0;
  if (__builtin_add_overflow(a, b, &result)) throw Overflow();
  return result;
}

inline std::int64_t checked_sub(std::int64_t a, std::int64_t b) {
  std::int64_t result = 0;
  if (__builtin_sub_overflow(a, b, &result)) throw Overflow();
  return result;
}

inline std::int64_t checked_mul(std::int64_t a, std::int64_t b) {
  std::int64_t result = 0;
  if (__builtin_mul_overflow(a, b, &result)) throw Overflow();
  return result;
}

// A wide intermediate brought back to 64 bits.
inline std::int64_t checked_narrow(Int128 value) {
  std::int64_t result = 0;
  if (__builtin_add_overflow(value, 0, &result)) throw Overflow();
  return result;
}

// price × quantity, the quantity in thousandths, rounded to the franc (halves away from zero).
inline std::int64_t checked_times(std::int64_t price, std::int64_t thousandths) {
  const Int128 product = static_cast<Int128>(price) * thousandths;  // cannot overflow 128 bits
  const Int128 magnitude = product < 0 ? -product : product;
  const Int128 rounded = (magnitude + kThousandth / 2) / kThousandth;
  return checked_narrow(product < 0 ? -rounded : rounded);
}

}  // namespace tobaro::util
