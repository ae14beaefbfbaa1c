#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "modules/natures/repository.hpp"
#include "modules/shops/repository.hpp"
#include "modules/shops/service.hpp"
#include "modules/users/repository.hpp"

namespace tobaro::setup {

namespace texts {
inline constexpr std::string_view kCreated = "Compte propriétaire créé avec succès";
inline constexpr std::string_view kOwnerExists = "Le compte propriétaire existe déjà.";
inline constexpr std::string_view kLoopbackOnly =
    "La création du compte propriétaire n'est possible que depuis l'ordinateur qui héberge le "
    "service.";
inline constexpr std::string_view kShopWithManagerCreated = "Boutique et Gérant créés avec succès";
}  // namespace texts

struct SetupStatus {
  bool needs_owner = false;
  std::vector<natures::Nature> natures;  // what the first shop may be; empty once set up
};

// An owner and its first shop. The nature is named by id (setup form) or by slug (command).
struct OwnerDraft {
  std::string name;
  std::string email;
  std::string password;
  std::string nom;
  std::optional<std::int64_t> nature_id;
  std::optional<std::string> nature_slug;
};

struct OwnerCreated {
  std::int64_t account_id = 0;
  std::int64_t user_id = 0;
  std::int64_t boutique_id = 0;
};

// What the first-start form is answered with: the owner and its shop as stored.
struct OwnerAccount {
  users::User user;
  shops::Shop boutique;
  std::optional<natures::Nature> nature;
};

// The person who will run a new shop, as the initialisation form sends it.
struct ManagerDraft {
  std::string name;
  std::string email;
  std::string password;
  std::optional<std::string> telephone;
};

struct ShopWithManager {
  std::int64_t boutique_id = 0;
  std::int64_t user_id = 0;
};

// First start and the operator's account commands: owners and their shops.
class SetupService {
 public:
  explicit SetupService(db::Database& db) : db_(db) {}

  SetupStatus status();

  // Creates an account with its owner (`admin`) and first shop (with its current fiscal
  // year), in one transaction. `only_first`: refused with 409 once any owner exists (the
  // first-start form); otherwise every call opens a new account (a hosted service has many
  // owners). Throws 422 with `errors` on name, email, password, nom and nature_id.
  OwnerCreated create_owner(const OwnerDraft& draft, bool only_first);

  // The owner and shop that `create_owner` made, read back.
  OwnerAccount owner_account(const OwnerCreated& created);

  // Adds a shop (with its current fiscal year) to the account of the owner whose e-mail is
  // given. Throws 404 for an unknown owner, 422 with `errors` on `nom` and `nature`.
  std::int64_t add_shop(const std::string& owner_email, const std::string& nom,
                        const std::string& nature_slug);

  // Creates a shop of the account (with its category and fiscal year, as every shop) and its
  // manager, an active `gestionnaire` of that shop without delegated permissions, in one
  // transaction: a refused manager leaves no shop behind. The shop's e-mail is the manager's as
  // sent. Throws 422 with `errors` under "boutique.<champ>" and "manager.<champ>".
  ShopWithManager create_shop_with_manager(std::int64_t account_id, const shops::ShopInput& shop,
                                           const ManagerDraft& manager);

  // The manager and shop that `create_shop_with_manager` made, read back.
  OwnerAccount manager_account(const ShopWithManager& created);

 private:
  db::Database& db_;
};

}  // namespace tobaro::setup
