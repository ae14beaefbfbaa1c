#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tobaro::search {

// The words of a text as the search compares them: letters in lower case without their
// accents ("Éléphant" → "elephant", "Cœur" → "coeur"), digits kept, everything else a
// separator. Only [a-z0-9] remains, so a word never carries anything a query language or a
// collation could read differently. Empty words are dropped; each word is cut at
// `kMaxWordLength` bytes.
std::vector<std::string> search_words(std::string_view text);

inline constexpr std::size_t kMaxWordLength = 40;

// The smallest text above every text that starts with `prefix` ([a-z0-9] only), comparing
// within that alphabet: "abc" → "abd", "ab9" → "aba", "az" → "b". Empty when there is none
// ("zz"): the range then has no upper end.
std::string prefix_upper_bound(std::string_view prefix);

}  // namespace tobaro::search
