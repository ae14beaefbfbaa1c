#pragma once

#include <string>
#include <string_view>

namespace tobaro::security {

// A new bearer token: 256 random bits as 64 lower-case hex digits. Only the client keeps it.
std::string new_token();

// What the database keeps of a token: its BLAKE2b-256 digest in hex.
std::string token_digest(std::string_view token);

// Whether `text` has the shape of a token this service issues; anything else is not looked up.
bool looks_like_token(std::string_view text);

}  // namespace tobaro::security
