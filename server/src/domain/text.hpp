#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tobaro::domain {

// Characters (code points) in UTF-8 text.
std::size_t utf8_length(std::string_view text);

// Length of the well-formed UTF-8 sequence starting at text[at] (1 for ASCII), or 0 when the
// bytes there are not one: overlong forms, surrogates, cut sequences, stray continuations.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

// Whether the bytes are well-formed UTF-8. JSON bodies are checked by their parser; form
// fields arrive as raw bytes and need this.
bool valid_utf8(std::string_view text);

// Removes ASCII blanks at both ends.
std::string trim(std::string_view text);

}  // namespace tobaro::domain
