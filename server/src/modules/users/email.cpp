/*
 * Prepares e-mail login names: normalise_email trims and lower-cases them, and plausible_email
 * checks their shape without ever contacting a mail server.
 */
#include "modules/users/email.hpp"

#include "domain/text.hpp"

namespace tobaro::users {

std::string normalise_email(std::string_view email) {
  std::string result = domain::trim(email);
  for (char& c : result) {
    // Only ASCII letters are lowered; the bytes of non-ASCII letters are left as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

bool plausible_email(std::string_view email) {
  if (email.empty() || email.size() > 254) return false;
  const auto at = email.find('@');
  if (at == 0 || at == std::string_view::npos ||
      email.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  for (unsigned char c : email) {
    // Spaces, control bytes and DEL are refused, while bytes from 0x80 upward pass.
    if (c <= ' ' || c == 0x7F) return false;
  }
  const std::string_view domain = email.substr(at + 1);
  const auto dot = domain.find('.');
  return dot != std::string_view::npos && dot > 0 && domain.back() != '.' &&
         domain.find("..") == std::string_view::npos;
}

}  // namespace tobaro::users
