#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/database.hpp"
#include "domain/caller.hpp"
#include "domain/refusal.hpp"
#include "modules/natures/repository.hpp"
#include "modules/shops/repository.hpp"

namespace tobaro::shops {

using ShopWithNature = std::pair<Shop, std::optional<natures::Nature>>;

namespace texts {
inline constexpr std::string_view kNotFound = "Boutique introuvable.";
inline constexpr std::string_view kNatureInvalid =
    "La nature choisie n'existe pas ou n'est pas active.";
inline constexpr std::string_view kCreated = "Boutique ajoutée avec succès";
inline constexpr std::string_view kUpdated = "Boutique mise à jour avec succès";
inline constexpr std::string_view kDeleted = "Boutique supprimée avec succès";
inline constexpr std::string_view kBlocked = "Boutique bloquée avec succès";
inline constexpr std::string_view kUnblocked = "Boutique débloquée avec succès";
using domain::texts::kForeignShop;
using domain::texts::kRoleRefused;
inline constexpr std::string_view kDeleteLast =
    "Impossible de supprimer la dernière boutique active du compte.";
inline constexpr std::string_view kDeleteCurrent =
    "Impossible de supprimer la boutique en cours d'utilisation. Sélectionnez d'abord une autre "
    "boutique.";
inline constexpr std::string_view kDeleteOpenCredits =
    "Impossible de supprimer une boutique dont des ventes à crédit ne sont pas soldées.";
inline constexpr std::string_view kBlockLast =
    "Impossible de bloquer la dernière boutique active du compte.";
inline constexpr std::string_view kBlockCurrent =
    "Impossible de bloquer la boutique en cours d'utilisation. Sélectionnez d'abord une autre "
    "boutique.";
}  // namespace texts

// What a form sent for a shop; absent fields keep their value on an update and take the
// default on a creation.
struct ShopInput {
  std::optional<std::string> nom;
  std::optional<std::int64_t> nature_id;
  std::optional<std::string> adresse;
  std::optional<std::string> telephone;
  std::optional<std::string> email;
  std::optional<std::string> logo;
  std::optional<std::string> format_facture;
  std::optional<std::string> devise;
  std::optional<std::string> couleur_principale;
  std::optional<std::string> couleur_secondaire;
  std::optional<std::string> description_facture;
  std::optional<std::string> description_bordereau;
  std::optional<std::string> description_recu;
  std::optional<std::string> footer_facture;
  std::optional<std::string> footer_bordereau;
  std::optional<std::string> footer_recu;
};

// A shop about to be written, whole.
struct ShopDraft {
  std::string nom;
  std::int64_t nature_id = 0;
  bool is_parent = false;
  ShopProfile profile;
};

ShopDraft apply(ShopDraft draft, const ShopInput& input);

struct ShopStats {
  Shop shop;
  SalesFigures sales;
  std::int64_t users_count = 0;
  std::vector<ProductFigures> top_products;
};

struct NetworkRow {
  Shop shop;
  std::optional<natures::Nature> nature;
  SalesFigures sales;
  std::int64_t users_count = 0;
};

// Shops as their users see them (the owner every shop of its account, everyone else its own),
// and their administration by the owner; `admin1` may edit and read the figures of its own.
class ShopService {
 public:
  explicit ShopService(db::Database& db) : db_(db) {}

  std::vector<ShopWithNature> list(const domain::AuthContext& caller);
  // 404 for a shop the caller may not reach, as for one that does not exist.
  ShopWithNature get(const domain::AuthContext& caller, std::int64_t id);

  ShopWithNature create(const domain::AuthContext& caller, const ShopInput& input);
  ShopWithNature update(const domain::AuthContext& caller, std::int64_t id, const ShopInput& input);
  // `current`: the shop the caller works in (X-Boutique-Id), which it cannot pull from under
  // itself.
  void remove(const domain::AuthContext& caller, std::int64_t id,
              std::optional<std::int64_t> current);
  // Blocks an open shop, reopens a blocked one; answers the shop as it now is.
  ShopWithNature toggle_status(const domain::AuthContext& caller, std::int64_t id,
                               std::optional<std::int64_t> current);

  ShopStats stats(const domain::AuthContext& caller, std::int64_t id);
  std::vector<NetworkRow> network_report(const domain::AuthContext& caller);

 private:
  db::Database& db_;
};

// 403 unless the caller is the owner of the account: `admin1` passes the route's role check
// wherever `admin` does.
void require_owner(const domain::AuthContext& caller);

// Where validate_shop files its messages: under `prefix` + the field name ("boutique.nom").
struct FieldNames {
  std::string_view prefix;
  std::string_view nature = "nature_id";
};

// Validates and creates a shop of `account_id` with its "Général" category and its current
// fiscal year, inside the caller's transaction: the one way a shop comes to exist. Throws 422
// with `errors`. The logo is stored with the media type of what it holds.
std::int64_t create_shop(db::Connection& c, std::int64_t account_id, const ShopDraft& draft);

// The checks of create_shop, for callers that gather errors of several records first.
// Records messages into `errors` (field → [messages]). `check_nature`: false when an update
// keeps the nature it had (it may have been switched off since, which must not block edits).
void validate_shop(db::Connection& c, std::int64_t account_id, const ShopDraft& draft,
                   domain::Json& errors, const FieldNames& names = {}, bool check_nature = true);

}  // namespace tobaro::shops
