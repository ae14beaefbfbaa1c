#pragma once

#include <string>
#include <string_view>

namespace tobaro::users {

// E-mails are login names: compared trimmed and without case.
std::string normalise_email(std::string_view email);

// A plausible address: one "@", a non-empty local part, a dotted domain, no blanks, at most
// 254 characters. Delivery is never attempted, so nothing stricter is useful.
bool plausible_email(std::string_view email);

}  // namespace tobaro::users
