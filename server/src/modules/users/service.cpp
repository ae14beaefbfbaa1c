#include "modules/users/service.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "domain/refusal.hpp"
#include "domain/text.hpp"
#include "modules/shops/repository.hpp"
#include "modules/users/email.hpp"
#include "security/password.hpp"

namespace tobaro::users {
namespace {

void add_error(domain::Json& errors, std::string_view field, std::string message) {
  const std::string key(field);
  if (!errors.contains(key)) errors[key] = domain::Json::array();
  errors[key].push_back(std::move(message));
}

bool listed(const std::vector<domain::Permission>& list, domain::Permission p) {
  return std::find(list.begin(), list.end(), p) != list.end();
}

struct CheckedStaff {
  domain::Role role = domain::Role::vendeur;
  std::vector<domain::Permission> permissions;
  std::int64_t account_id = 0;
};

CheckedStaff check_staff(db::Connection& c, const StaffDraft& draft, const std::string& email,
                         domain::Json& errors) {
  CheckedStaff checked;
  check_identity(c, draft.name, email, draft.password, kMinStaffPassword, errors);
  const auto role = domain::parse_role(draft.role);
  if (!role || *role == domain::Role::admin) {
    add_error(errors, "role", "Le rôle doit être admin1, gestionnaire, comptable ou vendeur.");
  } else {
    checked.role = *role;
  }
  const auto shop = shops::find(c, draft.boutique_id);
  if (!shop) {
    add_error(errors, "boutique_id", "La boutique choisie n'existe pas.");
  } else {
    checked.account_id = shop->account_id;
  }
  const auto parse = [&](const std::vector<std::string>& keys) {
    std::vector<domain::Permission> parsed;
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
  const std::vector<domain::Permission> granted = parse(draft.permissions);
  const std::vector<domain::Permission> denied = parse(draft.denied_permissions);
  // A key the caller said nothing about takes the role's default, as an absent key does.
  for (domain::Permission p : domain::kAllPermissions) {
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

std::vector<domain::Permission> default_permissions(domain::Role role) {
  if (role == domain::Role::comptable) return {domain::Permission::can_view_ca};
  return {};
}

User UserService::get(const domain::AuthContext& caller, std::int64_t id) {
  const auto user = db_.read([&](db::Connection& c) { return find_by_id(c, id); });
  if (!user || user->account_id != caller.account_id) throw domain::not_found(texts::kNotFound);
  if (user->id == caller.user_id) return *user;
  switch (caller.role) {
    case domain::Role::admin:
      return *user;
    case domain::Role::admin1:
    case domain::Role::gestionnaire:
      if (user->boutique_id != caller.own_boutique_id ||
          (caller.role == domain::Role::gestionnaire && user->role == domain::Role::admin)) {
        throw domain::not_found(texts::kNotFound);
      }
      return *user;
    default:
      throw domain::forbidden("Accès refusé : Rôle insuffisant.");
  }
}

void check_identity(db::Connection& c, const std::string& name, const std::string& email,
                    const std::string& password, std::size_t min_password, domain::Json& errors) {
  const std::size_t name_length = domain::utf8_length(name);
  if (name_length == 0) {
    add_error(errors, "name", "Le nom est obligatoire.");
  } else if (name_length > 255) {
    add_error(errors, "name", "Le nom ne doit pas dépasser 255 caractères.");
  }
  if (email.empty()) {
    add_error(errors, "email", "L'adresse email est obligatoire.");
  } else if (!plausible_email(email)) {
    add_error(errors, "email", "L'adresse email n'est pas valide.");
  } else if (email_taken(c, email)) {
    add_error(errors, "email", std::string(texts::kEmailTaken));
  }
  if (password.empty()) {
    add_error(errors, "password", "Le mot de passe est obligatoire.");
  } else if (domain::utf8_length(password) < min_password) {
    add_error(errors, "password",
              fmt::format("Le mot de passe doit contenir au moins {} caractères.", min_password));
  }
}

std::int64_t create_staff_user(db::Database& db, const StaffDraft& draft) {
  const std::string email = normalise_email(draft.email);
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
