#pragma once

#include <string>
#include <string_view>

namespace tobaro::natures {

// The slug a name gives: lower case, French accents folded ("é" → "e", "œ" → "oe"), every run
// of other characters turned into one "-", no "-" at either end, at most 60 characters;
// "nature" when nothing is left. Uniqueness is the caller's (a numeric suffix).
std::string slug_from_name(std::string_view name);

// The plural label of quantities a nature gets from its first unit when none is given:
// capitalised, with an "s" unless it already ends in s, x or z ("unité" → "Unités").
std::string default_unit_label(std::string_view first_unit);

}  // namespace tobaro::natures
