#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "http/json.hpp"

namespace tobaro::http {

// An expected refusal: thrown by handlers, services and decoders, turned into an answer
// {"error": text, "message": text[, "errors": {...}]} by the dispatcher.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, std::string text, Json field_errors = nullptr);

  int status() const { return status_; }
  const std::string& text() const { return text_; }
  // Field name → list of messages; null unless the status is 422.
  const Json& field_errors() const { return field_errors_; }
  // How long the caller should wait before trying again (429), sent as Retry-After.
  const std::optional<std::chrono::seconds>& retry_after() const { return retry_after_; }
  ApiError& with_retry_after(std::chrono::seconds wait) {
    retry_after_ = wait;
    return *this;
  }

 private:
  int status_;
  std::string text_;
  Json field_errors_;
  std::optional<std::chrono::seconds> retry_after_;
};

// The one body shape of every refusal.
Json error_body(std::string_view text, const Json& field_errors = nullptr);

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
inline constexpr std::string_view kMethodNotAllowed = "Méthode non autorisée pour cette ressource.";
inline constexpr std::string_view kConflict =
    "L'opération est impossible dans l'état actuel de la ressource.";
inline constexpr std::string_view kUnprocessable = "Données invalides";
inline constexpr std::string_view kTooManyRequests =
    "Trop de tentatives. Veuillez réessayer plus tard.";
inline constexpr std::string_view kHeadersTooLarge = "En-têtes de requête trop volumineux.";
inline constexpr std::string_view kInternal = "Erreur interne du serveur.";
}  // namespace texts

ApiError bad_request(std::string_view text = texts::kBadRequest);
ApiError unauthorized(std::string_view text = texts::kUnauthorized);
ApiError forbidden(std::string_view text = texts::kForbidden);
ApiError not_found(std::string_view text = texts::kNotFound);
ApiError method_not_allowed(std::string_view text = texts::kMethodNotAllowed);
ApiError conflict(std::string_view text = texts::kConflict);
// `limit_bytes` is named in the text so the user knows what to shrink.
ApiError payload_too_large(std::size_t limit_bytes);
// `field_errors`: {"champ": ["message", ...], ...} in the order the fields should be listed.
ApiError unprocessable(Json field_errors, std::string_view text = texts::kUnprocessable);
// `retry_after`: how long until the caller may try again; a client (or a till retrying on
// its own) reads it from Retry-After instead of hammering the service.
ApiError too_many_requests(std::chrono::seconds retry_after,
                           std::string_view text = texts::kTooManyRequests);
ApiError internal_error();

}  // namespace tobaro::http
