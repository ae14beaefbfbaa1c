/*
 * Enforces who may list, see, create, edit, block and delete users, and lets users edit their own
 * profile. Each write checks its input once in a read transaction, then hashes any password
 * outside the database, then checks again inside the write transaction and applies the change only
 * if the second check still passes. Field problems gather into one JSON object of
 * field-to-messages and are thrown together as unprocessable. Rules about who may act throw
 * forbidden or not_found at once. reach() decides visibility and check_may_administer() and
 * check_may_assign() decide authority. create_staff_user() builds users from a StaffDraft with no
 * caller, taking the account from the chosen shop.
 */
#include "modules/users/service.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <variant>

#include "domain/refusal.hpp"
#include "domain/text.hpp"
#include "modules/shops/repository.hpp"
#include "modules/users/email.hpp"
#include "security/password.hpp"

namespace tobaro::users {
namespace {

using domain::AuthContext;
using domain::Permission;
using domain::Role;

constexpr std::string_view kRoleChoices =
    "Le rôle doit être admin1, gestionnaire, comptable ou vendeur.";

// Messages pile up per field, so one field can carry several messages in its array.
void add_error(domain::Json& errors, std::string_view field, std::string message) {
  const std::string key(field);
  if (!errors.contains(key)) errors[key] = domain::Json::array();
  errors[key].push_back(std::move(message));
}

void throw_if_any(const domain::Json& errors) {
  if (!errors.empty()) throw domain::unprocessable(errors);
}

bool listed(const std::vector<Permission>& list, Permission p) {
  return std::find(list.begin(), list.end(), p) != list.end();
}

// vendeur and comptable are the only roles that a caller other than the owner may manage or hand
// out.
bool is_shop_staff(Role role) { return role == Role::vendeur || role == Role::comptable; }

// Counts UTF-8 characters, not bytes: 255 copies of "é" are 510 bytes and still pass. The field
// name is a parameter because the profile reports this error under "nom".
void check_name(const std::string& name, std::string_view field, domain::Json& errors) {
  const std::size_t length = domain::utf8_length(name);
  if (length == 0) {
    add_error(errors, field, "Le nom est obligatoire.");
  } else if (length > 255) {
    add_error(errors, field, "Le nom ne doit pas dépasser 255 caractères.");
  }
}

// The tests stop at the first failure, so the duplicate query only runs for a non-empty, plausible
// address. Passing `owner` skips that user's own row.
void check_email(db::Connection& c, const std::string& email, std::optional<std::int64_t> owner,
                 domain::Json& errors) {
  if (email.empty()) {
    add_error(errors, "email", "L'adresse email est obligatoire.");
  } else if (!plausible_email(email)) {
    add_error(errors, "email", "L'adresse email n'est pas valide.");
  } else if (email_taken(c, email, owner)) {
    add_error(errors, "email", std::string(texts::kEmailTaken));
  }
}

void check_password_length(const std::string& password, std::size_t min_length,
                           std::string_view field, domain::Json& errors) {
  if (domain::utf8_length(password) < min_length) {
    add_error(errors, field,
              fmt::format("Le mot de passe doit contenir au moins {} caractères.", min_length));
  }
}

// Only the owner, shop administrators and managers administer staff. The access table already
// keeps the others out; this keeps the rule true for any other way in.
void require_staff_administrator(const AuthContext& caller) {
  // Allows only admin, admin1 and gestionnaire; every other role is refused before any data is
  // read.
  if (caller.role != Role::admin && caller.role != Role::admin1 &&
      caller.role != Role::gestionnaire) {
    throw domain::forbidden(texts::kRoleRefused);
  }
}

// The user `id` as the caller may see it. Out of reach (another account, another shop, the
// owner for a manager) reads as not found, so ids of others are not revealed.
User reach(db::Connection& c, const AuthContext& caller, std::int64_t id) {
  // Anyone reaches their own record, whatever their role, before the role switch is consulted.
  // Admin1 and gestionnaire also need a shop of their own equal to the target's shop, so a target
  // with no shop, such as the owner, stays out of reach. Any other role asking for someone else is
  // refused.
  auto user = find_by_id(c, id);
  if (!user || user->account_id != caller.account_id) throw domain::not_found(texts::kNotFound);
  if (user->id == caller.user_id) return std::move(*user);
  switch (caller.role) {
    case Role::admin:
      return std::move(*user);
    case Role::admin1:
    case Role::gestionnaire:
      if (!caller.own_boutique_id || user->boutique_id != caller.own_boutique_id ||
          user->role == Role::admin) {
        throw domain::not_found(texts::kNotFound);
      }
      return std::move(*user);
    default:
      throw domain::forbidden(texts::kRoleRefused);
  }
}

// Editing, blocking or deleting another account: nobody touches the owner, and only the
// owner touches administrators and managers.
void check_may_administer(const AuthContext& caller, const User& target) {
  // For example, a gestionnaire editing an admin1 is refused, while the owner may edit a
  // gestionnaire. The owner's own row is refused to everyone here, so callers skip this check when
  // the target is the caller.
  if (target.role == Role::admin) throw domain::forbidden(texts::kOwnerUntouchable);
  if (caller.role != Role::admin && !is_shop_staff(target.role)) {
    throw domain::forbidden(texts::kRoleRefused);
  }
}

void check_may_assign(const AuthContext& caller, Role role) {
  // No caller, the owner included, can hand out the owner role.
  if (role == Role::admin) throw domain::forbidden(texts::kAdminReserved);
  if (caller.role != Role::admin && !is_shop_staff(role)) {
    throw domain::forbidden(texts::kRoleRefused);
  }
}

// The owner places staff in any live shop of its account; the others only in their own.
void check_shop(db::Connection& c, const AuthContext& caller, std::int64_t boutique_id,
                domain::Json& errors) {
  // For a non-owner a wrong shop is a refusal, not a field error, and the shop is not even looked
  // up. For the owner, a missing shop or a shop of another account becomes a field error.
  if (caller.role != Role::admin) {
    if (caller.own_boutique_id != boutique_id) throw domain::forbidden(texts::kOtherShop);
    return;
  }
  const auto shop = shops::find(c, boutique_id);
  if (!shop || shop->account_id != caller.account_id) {
    add_error(errors, "boutique_id", "La boutique choisie n'existe pas.");
  }
}

// Unknown roles are a field error; known ones the caller may not give are refused outright.
std::optional<Role> read_role(const AuthContext& caller, const std::string& text,
                              domain::Json& errors) {
  // An unknown role adds an error and returns nullopt. Callers dereference the result only after
  // throw_if_any(), which has thrown in that case.
  const auto role = domain::parse_role(text);
  if (!role) {
    add_error(errors, "role", std::string(kRoleChoices));
    return std::nullopt;
  }
  check_may_assign(caller, *role);
  return role;
}

// The owner's choices apply key by key; a key it did not send keeps the stored value (or the
// role's default for a new user). Anyone else cannot grant: stored values stay, and a new
// user or a new role gets the role's defaults.
std::vector<Permission> choose_permissions(const AuthContext& caller, Role role,
                                           const UserForm& form, const User* stored,
                                           bool role_changed) {
  // form.permissions is indexed in parallel with kAllPermissions. For example, the owner creating
  // a comptable without sending can_view_ca grants it by default, and sending false removes it. A
  // non-owner changing a user's role resets that user's permissions to the new role's defaults.
  const std::vector<Permission> defaults = default_permissions(role);
  if (caller.role != Role::admin) {
    return stored && !role_changed ? stored->permissions : defaults;
  }
  std::vector<Permission> chosen;
  for (std::size_t i = 0; i < domain::kAllPermissions.size(); ++i) {
    const Permission p = domain::kAllPermissions[i];
    const bool granted =
        form.permissions[i].value_or(stored ? listed(stored->permissions, p) : listed(defaults, p));
    if (granted) chosen.push_back(p);
  }
  return chosen;
}

// Returns with password_hash empty; create() fills it in. Dereferencing `role` is safe because a
// missing role has already thrown.
NewUser check_new_user(db::Connection& c, const AuthContext& caller, const UserForm& form) {
  domain::Json errors = domain::Json::object();
  const std::string name = domain::trim(form.name.value_or(""));
  // The address is normalised before it is validated and checked for duplicates, so both tests see
  // the stored form.
  const std::string email = normalise_email(form.email.value_or(""));
  check_name(name, "name", errors);
  check_email(c, email, std::nullopt, errors);
  const auto role = read_role(caller, form.role.value_or(""), errors);
  if (!form.boutique_id) {
    add_error(errors, "boutique_id", "La boutique est obligatoire.");
  } else {
    check_shop(c, caller, *form.boutique_id, errors);
  }
  if (!form.password) {
    add_error(errors, "password", "Le mot de passe est obligatoire.");
  } else {
    check_password_length(*form.password, kMinStaffPassword, "password", errors);
  }
  throw_if_any(errors);
  return NewUser{.account_id = caller.account_id,
                 .name = name,
                 .email = email,
                 .role = *role,
                 .boutique_id = form.boutique_id,
                 .permissions = choose_permissions(caller, *role, form, nullptr, false)};
}

struct CheckedEdit {
  UserChanges changes;
  bool role_changed = false;
};

CheckedEdit check_edit(db::Connection& c, const AuthContext& caller, std::int64_t id,
                       const UserForm& form) {
  // An unknown or unreachable id throws here, before any field is looked at. A field absent from
  // the form keeps the stored value.
  const User target = reach(c, caller, id);
  const bool self = target.id == caller.user_id;
  if (!self) check_may_administer(caller, target);
  domain::Json errors = domain::Json::object();

  CheckedEdit edit;
  UserChanges& changes = edit.changes;
  changes.name = form.name ? domain::trim(*form.name) : target.name;
  check_name(changes.name, "name", errors);
  changes.email = form.email ? normalise_email(*form.email) : target.email;
  // An unchanged address skips the duplicate check, and a changed one ignores the target's own
  // row.
  if (changes.email != target.email) check_email(c, changes.email, target.id, errors);

  changes.role = target.role;
  if (form.role) {
    const auto role = domain::parse_role(*form.role);
    if (!role) {
      add_error(errors, "role", std::string(kRoleChoices));
    } else if (*role != target.role) {
      // Sending one's own current role is accepted; only a different role is refused for oneself.
      if (self) throw domain::forbidden(texts::kOwnRole);
      check_may_assign(caller, *role);
      changes.role = *role;
    }
  }
  edit.role_changed = changes.role != target.role;
  // A password of one's own is changed from the profile, where the current one is asked.
  if (self && form.password) throw domain::forbidden(texts::kOwnPasswordHere);
  // A short password is a field error; the hash itself is made later by update().
  if (form.password) check_password_length(*form.password, kMinStaffPassword, "password", errors);

  // The owner works in no shop of its own.
  changes.boutique_id = target.boutique_id;
  // A shop change is checked only when one is sent and differs from the stored shop; an owner
  // target keeps its shop unchanged.
  if (target.role != Role::admin && form.boutique_id && form.boutique_id != target.boutique_id) {
    check_shop(c, caller, *form.boutique_id, errors);
    changes.boutique_id = form.boutique_id;
  }
  // The owner's own permissions are never rewritten through this form.
  changes.permissions = target.role == Role::admin ? target.permissions
                                                   : choose_permissions(caller, changes.role, form,
                                                                        &target, edit.role_changed);
  throw_if_any(errors);
  return edit;
}

struct CheckedProfile {
  User user;
  std::string name;
  std::string email;
};

// Always edits the caller's own row, whatever id the route carried. The new password must meet
// kMinOwnerPassword. Whether the current password is right is checked by update_profile(), not
// here.
CheckedProfile check_profile(db::Connection& c, const AuthContext& caller,
                             const ProfileForm& form) {
  auto user = find_by_id(c, caller.user_id);
  if (!user) throw domain::not_found(texts::kNotFound);
  domain::Json errors = domain::Json::object();
  CheckedProfile checked{.user = *user,
                         .name = form.name ? domain::trim(*form.name) : user->name,
                         .email = normalise_email(form.email)};
  check_name(checked.name, "nom", errors);
  if (checked.email != user->email) check_email(c, checked.email, user->id, errors);
  if (form.password) {
    check_password_length(*form.password, kMinOwnerPassword, "password", errors);
    if (!form.current_password) {
      add_error(errors, "current_password", "Le mot de passe actuel est obligatoire.");
    }
  }
  throw_if_any(errors);
  return checked;
}

struct CheckedStaff {
  Role role = Role::vendeur;
  std::vector<Permission> permissions;
  std::int64_t account_id = 0;
};

// Has no caller: the account comes from the shop, and the admin role is a field error instead of a
// refusal. When the role is invalid, checked.role stays vendeur, so the permission loop below
// still runs.
CheckedStaff check_staff(db::Connection& c, const StaffDraft& draft, const std::string& email,
                         domain::Json& errors) {
  CheckedStaff checked;
  check_identity(c, draft.name, email, draft.password, kMinStaffPassword, errors);
  const auto role = domain::parse_role(draft.role);
  if (!role || *role == Role::admin) {
    add_error(errors, "role", std::string(kRoleChoices));
  } else {
    checked.role = *role;
  }
  const auto shop = shops::find(c, draft.boutique_id);
  if (!shop) {
    add_error(errors, "boutique_id", "La boutique choisie n'existe pas.");
  } else {
    checked.account_id = shop->account_id;
  }
  // Unknown keys become field errors, and repeated keys collapse to one entry.
  const auto parse = [&](const std::vector<std::string>& keys) {
    std::vector<Permission> parsed;
    for (const std::string& key : keys) {
      const auto permission = domain::parse_permission(key);
      if (!permission) {
        add_error(errors, "permissions", fmt::format("Permission inconnue : « {} ».", key));
      } else if (!listed(parsed, *permission)) {
        parsed.push_back(*permission);
      }
    }
    return parsed;
  };
  const std::vector<Permission> granted = parse(draft.permissions);
  const std::vector<Permission> denied = parse(draft.denied_permissions);
  // A key the caller said nothing about takes the role's default, as an absent key does.
  for (Permission p : domain::kAllPermissions) {
    const bool is_granted = listed(granted, p);
    const bool is_denied = listed(denied, p);
    if (is_granted && is_denied) {
      add_error(errors, "permissions",
                fmt::format("La permission « {} » ne peut pas être à la fois accordée et refusée.",
                            domain::to_string(p)));
    } else if (is_granted || (!is_denied && listed(default_permissions(checked.role), p))) {
      checked.permissions.push_back(p);
    }
  }
  return checked;
}

}  // namespace

// Only comptable starts with a permission; every other role starts with none.
std::vector<Permission> default_permissions(Role role) {
  if (role == Role::comptable) return {Permission::can_view_ca};
  return {};
}

// The owner sees every live user of its account. A shop administrator or manager sees its own
// shop, restricted to its account and without the owner, and gets an empty list when it has no
// shop.
std::vector<User> UserService::list(const AuthContext& caller) {
  require_staff_administrator(caller);
  return db_.read([&](db::Connection& c) {
    if (caller.role == Role::admin) return list_for_account(c, caller.account_id);
    std::vector<User> users;
    if (!caller.own_boutique_id) return users;
    for (User& user : list_for_shop(c, *caller.own_boutique_id)) {
      if (user.account_id == caller.account_id && user.role != Role::admin) {
        users.push_back(std::move(user));
      }
    }
    return users;
  });
}

// No role check: reach() alone decides, so any role can read its own record but only
// administrators can read others.
User UserService::get(const AuthContext& caller, std::int64_t id) {
  return db_.read([&](db::Connection& c) { return reach(c, caller, id); });
}

User UserService::create(const AuthContext& caller, const UserForm& form) {
  require_staff_administrator(caller);
  // Checked once before the slow hash, so a refused form costs nothing, and again under the
  // writer lock, where it counts.
  db_.read([&](db::Connection& c) { check_new_user(c, caller, form); });
  // Dereferencing the password is safe because check_new_user() throws when it is absent.
  const std::string hash = security::hash_password(*form.password);
  return db_.write([&](db::Connection& c) {
    NewUser user = check_new_user(c, caller, form);
    user.password_hash = hash;
    // The new row is re-read so the reply carries the values the database stored.
    return *find_by_id(c, insert(c, user));
  });
}

User UserService::update(const AuthContext& caller, std::int64_t id, const UserForm& form) {
  require_staff_administrator(caller);
  db_.read([&](db::Connection& c) { check_edit(c, caller, id, form); });
  std::optional<std::string> hash;
  if (form.password) hash = security::hash_password(*form.password);
  return db_.write([&](db::Connection& c) {
    CheckedEdit edit = check_edit(c, caller, id, form);
    edit.changes.password_hash = hash;
    users::update(c, id, edit.changes);
    // A new role or a new password ends every session, so the user must sign in again.
    if (edit.role_changed || hash) revoke_sessions(c, id);
    return *find_by_id(c, id);
  });
}

User UserService::toggle_status(const AuthContext& caller, std::int64_t id,
                                std::optional<bool> wanted) {
  require_staff_administrator(caller);
  return db_.write([&](db::Connection& c) {
    User target = reach(c, caller, id);
    if (target.id == caller.user_id) throw domain::forbidden(texts::kSelfToggle);
    check_may_administer(caller, target);
    // With no wanted value the status flips: an active user is blocked, a blocked one unblocked.
    const bool active = wanted.value_or(!target.is_active);
    set_active(c, id, active);
    // Only blocking ends sessions; unblocking leaves tokens as they are.
    if (!active) revoke_sessions(c, id);
    target.is_active = active;
    // Returns the row read before the change with only is_active updated, not a fresh read.
    return target;
  });
}

void UserService::remove(const AuthContext& caller, std::int64_t id) {
  require_staff_administrator(caller);
  db_.write([&](db::Connection& c) {
    const User target = reach(c, caller, id);
    if (target.id == caller.user_id) throw domain::forbidden(texts::kSelfDelete);
    check_may_administer(caller, target);
    // Sessions are revoked in the same write as the deletion.
    soft_delete(c, id);
    revoke_sessions(c, id);
  });
}

User UserService::profile(const AuthContext& caller, std::int64_t id) {
  // Only one's own profile; no role is required.
  if (id != caller.user_id) throw domain::forbidden(texts::kOwnProfileOnly);
  const auto user = db_.read([&](db::Connection& c) { return find_by_id(c, id); });
  if (!user) throw domain::not_found(texts::kNotFound);
  return *user;
}

User UserService::update_profile(const AuthContext& caller, std::int64_t id,
                                 const ProfileForm& form) {
  if (id != caller.user_id) throw domain::forbidden(texts::kOwnProfileOnly);
  const CheckedProfile before =
      db_.read([&](db::Connection& c) { return check_profile(c, caller, form); });
  std::optional<std::string> hash;
  if (form.password) {
    // Attempts are throttled by the stored e-mail. When the throttle asks for a wait, the request
    // is refused before the password is checked.
    auto ticket = throttle_->begin_for_account(before.user.email);
    if (const auto* wait = std::get_if<std::chrono::seconds>(&ticket)) {
      throw auth::too_many_attempts(*wait);
    }
    auto& attempt = std::get<auth::LoginThrottle::Attempt>(ticket);
    // A wrong current password is recorded as a failed attempt and reported under
    // current_password; a right one is recorded as a success before the new hash is made.
    if (!security::verify_password(*form.current_password, before.user.password_hash)) {
      attempt.failed();
      domain::Json errors = domain::Json::object();
      add_error(errors, "current_password", "Le mot de passe actuel est incorrect.");
      throw domain::unprocessable(errors);
    }
    attempt.succeeded();
    hash = security::hash_password(*form.password);
  }
  return db_.write([&](db::Connection& c) {
    const CheckedProfile checked = check_profile(c, caller, form);
    // The current password was checked against the hash read above; another change since
    // then would make that check stale.
    if (hash && checked.user.password_hash != before.user.password_hash) {
      throw domain::conflict(texts::kPasswordChangedMeanwhile);
    }
    users::update_profile(c, id, checked.name, checked.email, hash);
    // The session that changed the password stays open; every other one ends.
    if (hash) revoke_sessions(c, id, caller.token_id);
    return *find_by_id(c, id);
  });
}

// Unlike check_new_user(), an empty password string counts as missing, since a StaffDraft always
// carries a string.
void check_identity(db::Connection& c, const std::string& name, const std::string& email,
                    const std::string& password, std::size_t min_password, domain::Json& errors) {
  check_name(name, "name", errors);
  check_email(c, email, std::nullopt, errors);
  if (password.empty()) {
    add_error(errors, "password", "Le mot de passe est obligatoire.");
  } else {
    check_password_length(password, min_password, "password", errors);
  }
}

std::int64_t create_staff_user(db::Database& db, const StaffDraft& draft) {
  const std::string email = normalise_email(draft.email);
  // Both checks and the insert use this one trimmed, normalised copy, so they see the same values.
  const StaffDraft trimmed{.name = domain::trim(draft.name),
                           .email = email,
                           .password = draft.password,
                           .role = draft.role,
                           .boutique_id = draft.boutique_id,
                           .permissions = draft.permissions,
                           .denied_permissions = draft.denied_permissions};
  // Checked once before the slow hash, and again under the writer lock where it counts.
  db.read([&](db::Connection& c) {
    domain::Json errors = domain::Json::object();
    check_staff(c, trimmed, email, errors);
    if (!errors.empty()) throw domain::unprocessable(errors);
  });
  const std::string hash = security::hash_password(trimmed.password);
  return db.write([&](db::Connection& c) {
    domain::Json errors = domain::Json::object();
    const CheckedStaff checked = check_staff(c, trimmed, email, errors);
    if (!errors.empty()) throw domain::unprocessable(errors);
    // Returns the new user's id without re-reading the row.
    return insert(c, NewUser{.account_id = checked.account_id,
                             .name = trimmed.name,
                             .email = email,
                             .password_hash = hash,
                             .role = checked.role,
                             .boutique_id = trimmed.boutique_id,
                             .permissions = checked.permissions});
  });
}

}  // namespace tobaro::users
