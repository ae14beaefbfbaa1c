#pragma once

#include <optional>

#include "http/json.hpp"
#include "modules/users/repository.hpp"
#include "modules/users/service.hpp"

namespace tobaro::users {

namespace texts {
inline constexpr std::string_view kCreated = "Utilisateur créé avec succès";
inline constexpr std::string_view kUpdated = "Compte et permissions mis à jour";
inline constexpr std::string_view kActivated = "Compte utilisateur activé avec succès";
inline constexpr std::string_view kDeactivated = "Compte utilisateur désactivé avec succès";
inline constexpr std::string_view kDeleted = "Compte utilisateur supprimé avec succès";
inline constexpr std::string_view kProfileUpdated = "Profil mis à jour avec succès";
}  // namespace texts

// The account form's body. On creation name, e-mail, role, shop and password are required;
// on edition an absent field keeps its value and an empty password means "unchanged". The
// shop may come as a number or as the text of a select box. Throws 422 for wrong types.
UserForm decode_user_form(const http::Json& body, bool creating);

// The settings form's body (`nom`, `email`, `password`, `current_password`).
ProfileForm decode_profile_form(const http::Json& body);

// The state a block/unblock call asks for, when it names one (`is_active`); the interface
// sends an empty object, which flips the state.
std::optional<bool> decode_wanted_status(const http::Json& body);

// The four permission keys as booleans, as the caller effectively holds them (all four for the
// owner).
http::Json permissions_json(domain::Role role, const std::vector<domain::Permission>& granted);

// A user as answers show it; never the password hash.
http::Json to_json(const User& user);

}  // namespace tobaro::users
