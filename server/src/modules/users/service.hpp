#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "domain/caller.hpp"
#include "domain/json.hpp"
#include "domain/refusal.hpp"
#include "modules/auth/throttle.hpp"
#include "modules/users/repository.hpp"

// Staff accounts and one's own profile. Who may do what: the owner (`admin`) administers every
// user of its account; a shop administrator (`admin1`) and a manager (`gestionnaire`) only the
// sellers and accountants of their own shop, and the permissions they send are ignored (the
// role's defaults apply: they cannot grant what they were given). Nobody creates an `admin`,
// changes their own role, or blocks or deletes themselves or the owner. Users out of the
// caller's reach answer 404, forbidden acts 403, bad fields one 422.
//
// Transactions: every write re-checks its rules inside the one write transaction that applies
// it, so two racing calls cannot both pass a check (two creations of one e-mail: one 422).
// Password hashing is slow and runs before, outside the writer. Blocking, deleting, a role
// change and a password change revoke the user's sessions in that same transaction.
//
// A current password sent to change one's own is a guess like a sign-in's: it spends the
// account's sign-in budget, so that a stolen session cannot be used to find the password.
namespace tobaro::users {

inline constexpr std::size_t kMinStaffPassword = 6;
inline constexpr std::size_t kMinOwnerPassword = 8;

namespace texts {
inline constexpr std::string_view kNotFound = "Utilisateur non trouvé";
inline constexpr std::string_view kEmailTaken = "Cette adresse email est déjà utilisée.";
using domain::texts::kRoleRefused;
inline constexpr std::string_view kAdminReserved =
    "Accès refusé : le rôle admin est réservé au propriétaire du compte.";
inline constexpr std::string_view kOwnerUntouchable =
    "Accès refusé : le compte du propriétaire ne peut pas être modifié ici.";
inline constexpr std::string_view kOtherShop =
    "Accès refusé : vous ne pouvez gérer que le personnel de votre boutique.";
inline constexpr std::string_view kOwnRole = "Vous ne pouvez pas modifier votre propre rôle.";
inline constexpr std::string_view kOwnPasswordHere =
    "Changez votre mot de passe depuis votre profil : le mot de passe actuel y est demandé.";
inline constexpr std::string_view kSelfToggle =
    "Vous ne pouvez pas désactiver votre propre compte.";
inline constexpr std::string_view kSelfDelete = "Vous ne pouvez pas supprimer votre propre compte.";
inline constexpr std::string_view kOwnProfileOnly = "Accès refusé : ce profil n'est pas le vôtre.";
inline constexpr std::string_view kPasswordChangedMeanwhile =
    "Le mot de passe a été modifié entre-temps. Veuillez réessayer.";
}  // namespace texts

// The account form (creation and edition). Absent fields keep the stored value on edition.
struct UserForm {
  std::optional<std::string> name;
  std::optional<std::string> email;
  std::optional<std::string> role;
  std::optional<std::int64_t> boutique_id;
  // One entry per key of domain::kAllPermissions, in that order; empty: not sent.
  std::array<std::optional<bool>, domain::kAllPermissions.size()> permissions;
  std::optional<std::string> password;  // never empty: "" reads as absent
};

// The settings form: one's own name, e-mail and password.
struct ProfileForm {
  std::optional<std::string> name;  // sent as `nom`
  std::string email;
  std::optional<std::string> password;  // never empty: "" keeps the password
  std::optional<std::string> current_password;
};

class UserService {
 public:
  UserService(db::Database& db, std::shared_ptr<auth::LoginThrottle> throttle)
      : db_(db), throttle_(std::move(throttle)) {}

  // The users the caller administers: the owner every user of its account, the others the
  // users of their shop (a manager never sees the owner).
  std::vector<User> list(const domain::AuthContext& caller);
  // The caller itself, or a user it administers. Other users of the account answer 403 to
  // sellers and accountants, users out of reach 404.
  User get(const domain::AuthContext& caller, std::int64_t id);
  User create(const domain::AuthContext& caller, const UserForm& form);
  User update(const domain::AuthContext& caller, std::int64_t id, const UserForm& form);
  // Sets `is_active` to `wanted`, or flips it when nothing is asked; a repeated call that
  // names the state is harmless.
  User toggle_status(const domain::AuthContext& caller, std::int64_t id,
                     std::optional<bool> wanted);
  void remove(const domain::AuthContext& caller, std::int64_t id);

  User profile(const domain::AuthContext& caller, std::int64_t id);
  // A new password needs the current one and ends every other session of the user. Throws
  // 429 while the account's sign-in budget is spent.
  User update_profile(const domain::AuthContext& caller, std::int64_t id, const ProfileForm& form);

 private:
  db::Database& db_;
  std::shared_ptr<auth::LoginThrottle> throttle_;
};

// Checks a name, e-mail and password for a new account member; records messages in `errors`
// under "name", "email" and "password". `email` must be normalised already.
void check_identity(db::Connection& c, const std::string& name, const std::string& email,
                    const std::string& password, std::size_t min_password, domain::Json& errors);

// A new member of staff, as the owner creates one from the command line.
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
