#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "domain/json.hpp"

namespace tobaro::domain {

// An expected refusal: thrown by services, decoders and handlers with a French text the user
// reads. `status` classifies it with the numbers every client already knows (404 not found,
// 409 conflict, 422 invalid fields…); the service edge turns it into the answer
// {"error": text, "message": text[, "errors": {...}]} with that status.
class Refusal : public std::runtime_error {
 public:
  Refusal(int status, std::string text, Json field_errors = nullptr);

  int status() const { return status_; }
  const std::string& text() const { return text_; }
  // Field name → list of messages; null unless the status is 422.
  const Json& field_errors() const { return field_errors_; }
  // How long the caller should wait before trying again (429).
  const std::optional<std::chrono::seconds>& retry_after() const { return retry_after_; }
  Refusal& with_retry_after(std::chrono::seconds wait) {
    retry_after_ = wait;
    return *this;
  }

 private:
  int status_;
  std::string text_;
  Json field_errors_;
  std::optional<std::chrono::seconds> retry_after_;
};

// Default texts are those the interface itself shows for the status, so the user reads one
// message whichever field a screen picks.
namespace texts {
inline constexpr std::string_view kBadRequest =
    "Requête incorrecte. Veuillez vérifier les données soumises.";
inline constexpr std::string_view kUnauthorized =
    "Session expirée ou non autorisée. Veuillez vous reconnecter.";
inline constexpr std::string_view kForbidden =
    "Interdit. Vous n'avez pas la permission d'accéder à cette ressource.";
inline constexpr std::string_view kNotFound = "Ressource non trouvée. Veuillez vérifier l'URL.";
inline constexpr std::string_view kConflict =
    "L'opération est impossible dans l'état actuel de la ressource.";
inline constexpr std::string_view kUnprocessable = "Données invalides";
// Access refusals that several modules give in the same words.
inline constexpr std::string_view kRoleRefused = "Accès refusé : Rôle insuffisant.";
inline constexpr std::string_view kForeignShop =
    "Accès refusé : cette boutique ne fait pas partie de votre compte.";
inline constexpr std::string_view kTooManyRequests =
    "Trop de tentatives. Veuillez réessayer plus tard.";
inline constexpr std::string_view kInternal = "Erreur interne du serveur.";
}  // namespace texts

Refusal bad_request(std::string_view text = texts::kBadRequest);
Refusal unauthorized(std::string_view text = texts::kUnauthorized);
Refusal forbidden(std::string_view text = texts::kForbidden);
Refusal not_found(std::string_view text = texts::kNotFound);
Refusal conflict(std::string_view text = texts::kConflict);
// `field_errors`: {"champ": ["message", ...], ...} in the order the fields should be listed.
Refusal unprocessable(Json field_errors, std::string_view text = texts::kUnprocessable);
// `retry_after`: how long until the caller may try again; a client (or a till retrying on
// its own) reads it instead of hammering the service.
Refusal too_many_requests(std::chrono::seconds retry_after,
                          std::string_view text = texts::kTooManyRequests);
Refusal internal_error();

}  // namespace tobaro::domain
