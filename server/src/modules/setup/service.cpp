/*
 * Creates owners and shops inside database transactions. create_owner validates the draft in a
 * read transaction before the slow password hash. After the hash it validates again in a write
 * transaction and inserts the account, then the parent shop, then an admin user. add_shop attaches
 * a shop to the account of an owner found by e-mail. setup_status reports whether an owner is
 * still needed. check is shared by both phases of create_owner and adds every problem to errors
 * rather than stopping at the first.
 */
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
  // Adds the name, e-mail and password problems to errors, with the owner's minimum password
  // length.
  users::check_identity(c, draft.name, email, draft.password, users::kMinOwnerPassword, errors);
  // A first shop is always the parent; a missing nature id becomes 0.
  shops::ShopDraft shop{
      .nom = draft.nom, .nature_id = draft.nature_id.value_or(0), .is_parent = true};
  // A slug, when given, replaces the id; an unknown slug gives 0, leaving the refusal to
  // validate_shop.
  if (draft.nature_slug) {
    const auto nature = natures::find_by_slug(c, *draft.nature_slug);
    shop.nature_id = nature ? nature->id : 0;
  }
  // No account exists yet: only the shared natures can be chosen.
  shops::validate_shop(c, /*account_id=*/0, shop, errors);
  return shop;
}

}  // namespace

SetupStatus setup_status(db::Database& db) {
  return db.read([](db::Connection& c) {
    SetupStatus status;
    status.needs_owner = !users::owner_exists(c);
    // Natures are only read while setup is pending, so the list is empty afterwards.
    if (status.needs_owner) status.natures = natures::list_builtin_active(c);
    return status;
  });
}

OwnerCreated create_owner(db::Database& db, const OwnerDraft& input, bool only_first) {
  // Works on a copy so trimming leaves the caller's draft untouched.
  OwnerDraft draft = input;
  draft.name = domain::trim(draft.name);
  draft.nom = domain::trim(draft.nom);
  // Normalised once, so the same address is checked and stored.
  const std::string email = users::normalise_email(draft.email);

  // Checked once before the slow hash, then again under the writer lock where it counts.
  db.read([&](db::Connection& c) {
    if (only_first && users::owner_exists(c)) throw domain::conflict(texts::kOwnerExists);
    domain::Json errors = domain::Json::object();
    check(c, draft, email, errors);
    // Refuses before hashing, so an invalid form never pays for the hash.
    if (!errors.empty()) throw domain::unprocessable(errors);
  });
  // Hashed outside any transaction, so the writer lock is not held during the slow step.
  const std::string hash = security::hash_password(draft.password);

  return db.write([&](db::Connection& c) {
    // Checked again because another request may have created an owner, or taken the e-mail,
    // between the read and this write.
    if (only_first && users::owner_exists(c)) throw domain::conflict(texts::kOwnerExists);
    domain::Json errors = domain::Json::object();
    const shops::ShopDraft shop = check(c, draft, email, errors);
    if (!errors.empty()) throw domain::unprocessable(errors);

    OwnerCreated created;
    // The account comes first because the shop and the user both need its id.
    created.account_id = users::insert_account(c, draft.name);
    created.boutique_id = shops::create_shop(c, created.account_id, shop);
    // The admin is tied to the account rather than to a shop: boutique_id is empty and no
    // permissions are delegated.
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

std::int64_t add_shop(db::Database& db, const std::string& owner_email, const std::string& nom,
                      const std::string& nature_slug) {
  const std::string email = users::normalise_email(owner_email);
  return db.write([&](db::Connection& c) {
    // Looked up with the normalised address, matching how create_owner stored it.
    const auto owner = users::find_owner_by_email(c, email);
    if (!owner) {
      throw domain::not_found("Aucun propriétaire n'a l'adresse email « " + email + " ».");
    }
    const auto nature = natures::find_by_slug(c, nature_slug);
    // An unknown slug gives nature id 0, which validate_shop is left to report.
    const shops::ShopDraft draft{.nom = domain::trim(nom), .nature_id = nature ? nature->id : 0};
    domain::Json errors = domain::Json::object();
    // The last two arguments name the keys that errors are reported under.
    shops::validate_shop(c, owner->account_id, draft, errors, "nom", "nature");
    if (!errors.empty()) throw domain::unprocessable(errors);
    // The new shop's id is the function's result.
    return shops::create_shop(c, owner->account_id, draft);
  });
}

}  // namespace tobaro::setup
