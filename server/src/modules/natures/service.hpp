#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "domain/caller.hpp"
#include "domain/json.hpp"
#include "modules/natures/repository.hpp"

namespace tobaro::natures {

// What a create or update call may change; absent fields are left as they are.
struct NatureInput {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<bool> is_active;
  std::optional<domain::Json> config;  // an object; `units` already checked when present
  std::optional<std::string> slug;     // only ever compared: a slug never changes
};

namespace texts {
inline constexpr std::string_view kCreated = "Nature créée avec succès";
inline constexpr std::string_view kUpdated = "Nature modifiée avec succès";
inline constexpr std::string_view kDeleted = "Nature supprimée";
inline constexpr std::string_view kBuiltinDelete =
    "Les natures prédéfinies ne peuvent pas être supprimées.";
inline constexpr std::string_view kInUse =
    "Cette nature est utilisée par au moins une boutique et ne peut pas être supprimée.";
inline constexpr std::string_view kSlugFixed = "Le slug d'une nature ne peut pas être modifié.";
inline constexpr std::string_view kNotFound = "Nature introuvable.";
inline constexpr std::string_view kBuiltinReadOnly =
    "Les natures prédéfinies sont communes à tous les comptes et ne peuvent pas être "
    "modifiées. Créez une nature propre à votre compte.";
}  // namespace texts

// Natures of shops: the built-in ones, shared and protected (never deleted, slug fixed), and
// those an owner adds for its account.
class NatureService {
 public:
  explicit NatureService(db::Database& db) : db_(db) {}

  std::vector<Nature> list(const domain::AuthContext& caller);
  Nature get(const domain::AuthContext& caller, std::int64_t id);
  Nature create(const domain::AuthContext& caller, NatureInput input);
  Nature update(const domain::AuthContext& caller, std::int64_t id, NatureInput input);
  void remove(const domain::AuthContext& caller, std::int64_t id);

 private:
  db::Database& db_;
};

// The operator's adjustment of a built-in nature (a command on the machine, not an account's
// call): same fields and rules as an account's own nature. Throws Refusal 404 when no
// built-in nature has that slug.
Nature update_builtin(db::Database& db, std::string_view slug, const NatureInput& input);

// Derives a slug not yet used by any nature: the name's slug, else with "-2", "-3", ...
std::string unique_slug(db::Connection& c, std::string_view name);

}  // namespace tobaro::natures
