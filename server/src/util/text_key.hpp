#pragma once

#include <string>
#include <string_view>

namespace tobaro::util {

// The form of a name under which two names count as the same: blanks trimmed at both ends and
// letters in lower case, accented capitals included ("ÉPICERIE " and "épicerie" agree).
// Accents themselves are kept: "Thé" and "The" are different names. Covers the Latin letters
// French and the languages of the region are written with; other text is kept as it is.
std::string text_key(std::string_view text);

}  // namespace tobaro::util
