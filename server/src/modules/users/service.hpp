#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "domain/caller.hpp"
#include "domain/json.hpp"
#include "modules/users/repository.hpp"

namespace tobaro::users {

inline constexpr std::size_t kMinStaffPassword = 6;
inline constexpr std::size_t kMinOwnerPassword = 8;

namespace texts {
inline constexpr std::string_view kNotFound = "Utilisateur non trouvé";
inline constexpr std::string_view kEmailTaken = "Cette adresse email est déjà utilisée.";
}  // namespace texts

class UserService {
 public:
  explicit UserService(db::Database& db) : db_(db) {}

  // The caller itself, or a user it administers: the owner any user of its account; `admin1`
  // and `gestionnaire` the users of their shop (a `gestionnaire` never the owner). Other
  // users of the account answer 403, users out of reach 404.
  User get(const domain::AuthContext& caller, std::int64_t id);

 private:
  db::Database& db_;
};

// Checks a name, e-mail and password for a new account member; records messages in `errors`
// under "name", "email" and "password". `email` must be normalised already.
void check_identity(db::Connection& c, const std::string& name, const std::string& email,
                    const std::string& password, std::size_t min_password, domain::Json& errors);

// A new member of staff, as the owner creates one.
struct StaffDraft {
  std::string name;
  std::string email;
  std::string password;
  std::string role;
  std::int64_t boutique_id = 0;
  std::vector<std::string> permissions;         // granted
  std::vector<std::string> denied_permissions;  // refused although the role's default grants it
};

// What a role holds when nothing was said about a key: a `comptable` sees the turnover.
std::vector<domain::Permission> default_permissions(domain::Role role);

// Validates, hashes the password (outside any transaction: it is slow) and creates the user in
// the account of its shop. Throws 422 with `errors`. Returns the new id.
std::int64_t create_staff_user(db::Database& db, const StaffDraft& draft);

}  // namespace tobaro::users
