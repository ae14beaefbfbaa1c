#include "modules/setup/service.hpp"

#include "domain/refusal.hpp"
#include "domain/text.hpp"
#include "modules/shops/service.hpp"
#include "modules/users/email.hpp"
#include "modules/users/repository.hpp"
#include "modules/users/service.hpp"
#include "security/password.hpp"

namespace tobaro::setup {
namespace {

// Resolves the nature and gathers every problem of the draft.
shops::ShopDraft check(db::Connection& c, const OwnerDraft& draft, const std::string& email,
                       domain::Json& errors) {
  users::check_identity(c, draft.name, email, draft.password, users::kMinOwnerPassword, errors);
  shops::ShopDraft shop{
      .nom = draft.nom, .nature_id = draft.nature_id.value_or(0), .is_parent = true};
  if (draft.nature_slug) {
    const auto nature = natures::find_by_slug(c, *draft.nature_slug);
    shop.nature_id = nature ? nature->id : 0;
  }
  // No account exists yet: only the shared natures can be chosen.
  shops::validate_shop(c, /*account_id=*/0, shop, errors);
  return shop;
}

// Moves the messages of one record under its name in the answer ("manager.email").
void file_under(std::string_view prefix, const domain::Json& found, domain::Json& errors) {
  for (const auto& [field, messages] : found.items()) {
    errors[std::string(prefix) + "." + field] = messages;
  }
}

// Resolves the shop and gathers every problem of both records.
shops::ShopDraft check(db::Connection& c, std::int64_t account_id, const shops::ShopInput& shop,
                       const ManagerDraft& manager, const std::string& email,
                       domain::Json& errors) {
  const shops::ShopDraft draft = shops::apply(shops::ShopDraft{}, shop);
  shops::validate_shop(c, account_id, draft, errors, {.prefix = "boutique."});
  domain::Json found = domain::Json::object();
  users::check_identity(c, manager.name, email, manager.password, users::kMinStaffPassword, found);
  file_under("manager", found, errors);
  return draft;
}

}  // namespace

SetupStatus SetupService::status() {
  return db_.read([](db::Connection& c) {
    SetupStatus status;
    status.needs_owner = !users::owner_exists(c);
    if (status.needs_owner) status.natures = natures::list_builtin_active(c);
    return status;
  });
}

OwnerCreated SetupService::create_owner(const OwnerDraft& input, bool only_first) {
  OwnerDraft draft = input;
  draft.name = domain::trim(draft.name);
  draft.nom = domain::trim(draft.nom);
  const std::string email = users::normalise_email(draft.email);

  // Checked once before the slow hash, then again under the writer lock where it counts.
  db_.read([&](db::Connection& c) {
    if (only_first && users::owner_exists(c)) throw domain::conflict(texts::kOwnerExists);
    domain::Json errors = domain::Json::object();
    check(c, draft, email, errors);
    if (!errors.empty()) throw domain::unprocessable(errors);
  });
  const std::string hash = security::hash_password(draft.password);

  return db_.write([&](db::Connection& c) {
    if (only_first && users::owner_exists(c)) throw domain::conflict(texts::kOwnerExists);
    domain::Json errors = domain::Json::object();
    const shops::ShopDraft shop = check(c, draft, email, errors);
    if (!errors.empty()) throw domain::unprocessable(errors);

    OwnerCreated created;
    created.account_id = users::insert_account(c, draft.name);
    created.boutique_id = shops::create_shop(c, created.account_id, shop);
    created.user_id = users::insert(c, users::NewUser{.account_id = created.account_id,
                                                      .name = draft.name,
                                                      .email = email,
                                                      .password_hash = hash,
                                                      .role = domain::Role::admin,
                                                      .boutique_id = std::nullopt,
                                                      .permissions = {}});
    return created;
  });
}

OwnerAccount SetupService::owner_account(const OwnerCreated& created) {
  return db_.read([&](db::Connection& c) {
    auto shop = shops::find(c, created.boutique_id);
    auto nature = natures::find_by_id(c, shop->nature_id);
    return OwnerAccount{.user = *users::find_by_id(c, created.user_id),
                        .boutique = std::move(*shop),
                        .nature = std::move(nature)};
  });
}

std::int64_t SetupService::add_shop(const std::string& owner_email, const std::string& nom,
                                    const std::string& nature_slug) {
  const std::string email = users::normalise_email(owner_email);
  return db_.write([&](db::Connection& c) {
    const auto owner = users::find_owner_by_email(c, email);
    if (!owner) {
      throw domain::not_found("Aucun propriétaire n'a l'adresse email « " + email + " ».");
    }
    const auto nature = natures::find_by_slug(c, nature_slug);
    const shops::ShopDraft draft{.nom = domain::trim(nom), .nature_id = nature ? nature->id : 0};
    domain::Json errors = domain::Json::object();
    shops::validate_shop(c, owner->account_id, draft, errors, {.nature = "nature"});
    if (!errors.empty()) throw domain::unprocessable(errors);
    return shops::create_shop(c, owner->account_id, draft);
  });
}

ShopWithManager SetupService::create_shop_with_manager(std::int64_t account_id,
                                                       const shops::ShopInput& input,
                                                       const ManagerDraft& manager_input) {
  ManagerDraft manager = manager_input;
  manager.name = domain::trim(manager.name);
  const std::string email = users::normalise_email(manager.email);
  shops::ShopInput shop = input;
  shop.email = domain::trim(manager.email);

  // Checked once before the slow hash, then again under the writer lock where it counts.
  db_.read([&](db::Connection& c) {
    domain::Json errors = domain::Json::object();
    check(c, account_id, shop, manager, email, errors);
    if (!errors.empty()) throw domain::unprocessable(errors);
  });
  const std::string hash = security::hash_password(manager.password);

  return db_.write([&](db::Connection& c) {
    domain::Json errors = domain::Json::object();
    const shops::ShopDraft draft = check(c, account_id, shop, manager, email, errors);
    if (!errors.empty()) throw domain::unprocessable(errors);
    ShopWithManager created;
    created.boutique_id = shops::create_shop(c, account_id, draft);
    created.user_id = users::insert(c, users::NewUser{.account_id = account_id,
                                                      .name = manager.name,
                                                      .email = email,
                                                      .password_hash = hash,
                                                      .role = domain::Role::gestionnaire,
                                                      .boutique_id = created.boutique_id,
                                                      .permissions = {},
                                                      .telephone = manager.telephone});
    return created;
  });
}

OwnerAccount SetupService::manager_account(const ShopWithManager& created) {
  return owner_account(OwnerCreated{.user_id = created.user_id, .boutique_id = created.boutique_id});
}

}  // namespace tobaro::setup
