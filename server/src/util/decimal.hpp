#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tobaro::util {

// Quantities may be fractional (metres, litres) but are never kept in binary floating point:
// they are counted in thousandths of a unit in 64-bit integers.
inline constexpr std::int64_t kThousandth = 1000;

// Sums of quantity × price products: wide enough that no catalogue can overflow them.
__extension__ typedef __int128 Int128;

// A decimal text such as "12", "-2.5", "0,125" or " 3 " in thousandths. Refuses anything else:
// exponents, more than three significant decimals, more than 15 integer digits.
std::optional<std::int64_t> parse_thousandths(std::string_view text);

// Thousandths as the shortest decimal text: 2500 → "2.5", -3000 → "-3", 125 → "0.125".
std::string format_thousandths(std::int64_t value);

// A whole number, written with or without a zero fraction ("1500", "1500.00"). Refuses other
// fractions, exponents and more than 18 digits.
std::optional<std::int64_t> parse_whole(std::string_view text);

// numerator / denominator rounded to the nearest integer, halves away from zero. The
// denominator is positive.
std::int64_t divide_rounded(Int128 numerator, std::int64_t denominator);

}  // namespace tobaro::util
