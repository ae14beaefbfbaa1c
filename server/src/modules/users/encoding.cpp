/*
 * Converts user-account request bodies into UserForm, ProfileForm and a wanted status, and users
 * into JSON answers. Each decoder uses a single BodyReader whose recorded errors are raised
 * together by finish before the form is returned. Passwords are read untrimmed and length-capped,
 * and an empty password is treated as absent. Permissions are always written as one boolean per
 * entry of kAllPermissions.
 */
#include "modules/users/encoding.hpp"

#include <algorithm>

#include "http/body_reader.hpp"

namespace tobaro::users {
namespace {

// Argon2id reads the whole password: a bound keeps a huge one from costing the service.
constexpr std::size_t kMaxPassword = 4096;

std::optional<std::string> read_password(http::BodyReader& reader, std::string_view field,
                                         std::string_view label, bool required) {
  auto password = reader.text(
      field, {.label = label, .required = required, .max_length = kMaxPassword, .trim = false});
  // An empty password becomes absent, which on edition means "unchanged".
  if (password && password->empty()) return std::nullopt;
  return password;
}

}  // namespace

UserForm decode_user_form(const http::Json& body, bool creating) {
  http::BodyReader reader(body);
  UserForm form;
  form.name = reader.text("name", {.label = "Le nom", .required = creating});
  form.email =
      reader.text("email", {.label = "L'adresse email", .required = creating, .max_length = 254});
  form.role = reader.text("role", {.label = "Le rôle", .required = creating, .max_length = 32});
  form.boutique_id = reader.integer(
      "boutique_id", {.label = "La boutique", .required = creating, .min = 1, .accept_text = true});
  if (const http::Json* permissions = reader.object("permissions", "Les autorisations")) {
    // The form's permissions are filled by their index in kAllPermissions. Absent or null keys
    // keep the form's default, and the first non-boolean value records one error and stops the
    // loop.
    for (std::size_t i = 0; i < domain::kAllPermissions.size(); ++i) {
      const auto it = permissions->find(domain::to_string(domain::kAllPermissions[i]));
      if (it == permissions->end() || it->is_null()) continue;
      if (!it->is_boolean()) {
        reader.add_error("permissions", "Chaque autorisation doit être vrai ou faux.");
        break;
      }
      form.permissions[i] = it->get<bool>();
    }
  }
  form.password = read_password(reader, "password", "Le mot de passe", creating);
  reader.finish();
  return form;
}

ProfileForm decode_profile_form(const http::Json& body) {
  http::BodyReader reader(body);
  ProfileForm form;
  // This form reads the name from `nom`, whereas the account form reads it from `name`.
  form.name = reader.text("nom", {.label = "Le nom"});
  // A missing e-mail records a required error that finish raises, so the empty fallback only
  // unwraps the optional.
  form.email =
      reader.text("email", {.label = "L'adresse email", .required = true, .max_length = 254})
          .value_or("");
  form.password = read_password(reader, "password", "Le mot de passe", false);
  form.current_password =
      read_password(reader, "current_password", "Le mot de passe actuel", false);
  reader.finish();
  return form;
}

std::optional<bool> decode_wanted_status(const http::Json& body) {
  http::BodyReader reader(body);
  // An absent `is_active` yields no value, which the caller treats as a request to flip the state.
  const auto wanted = reader.boolean("is_active", "Le statut");
  reader.finish();
  return wanted;
}

http::Json permissions_json(domain::Role role, const std::vector<domain::Permission>& granted) {
  http::Json json = http::Json::object();
  for (domain::Permission p : domain::kAllPermissions) {
    json[std::string(domain::to_string(p))] =
        role == domain::Role::admin ||
        std::find(granted.begin(), granted.end(), p) != granted.end();
  }
  return json;
}

http::Json to_json(const User& u) {
  http::Json json = http::Json::object();
  json["id"] = u.id;
  json["name"] = u.name;
  json["email"] = u.email;
  json["role"] = domain::to_string(u.role);
  // A user without a shop or phone gets a JSON null in that field.
  json["boutique_id"] = u.boutique_id ? http::Json(*u.boutique_id) : http::Json(nullptr);
  json["permissions"] = permissions_json(u.role, u.permissions);
  json["is_active"] = u.is_active;
  json["telephone"] = u.telephone ? http::Json(*u.telephone) : http::Json(nullptr);
  json["created_at"] = u.created_at;
  return json;
}

}  // namespace tobaro::users
