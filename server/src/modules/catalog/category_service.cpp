/*
 * Enforces the category rules of a shop on top of the repository. Lookups run through db_.read.
 * Create, update and remove each run inside a single db_.write, so their existence, name and usage
 * checks happen in the same transaction as the change. Names are compared by their util::text_key
 * fold, so two spellings that fold alike count as the same name. resolve_category runs on the
 * caller's connection, inside whatever transaction that caller holds.
 */
#include "modules/catalog/category_service.hpp"

#include "domain/refusal.hpp"
#include "util/text_key.hpp"

namespace tobaro::catalog {
namespace {

// Raises a field error on nom when another live category of the shop folds to the same key. Update
// passes its own id as except_id so that keeping the current name is allowed; create uses the
// default.
void check_name_free(db::Connection& c, std::int64_t boutique_id, std::string_view nom,
                     std::int64_t except_id = 0) {
  if (category_name_taken(c, boutique_id, util::text_key(nom), except_id)) {
    throw domain::unprocessable(
        domain::Json{{"nom", domain::Json::array({texts::kCategoryNameTaken})}});
  }
}

}  // namespace

std::vector<Category> CategoryService::list(std::int64_t boutique_id) {
  return db_.read([&](db::Connection& c) { return list_categories(c, boutique_id); });
}

Category CategoryService::get(std::int64_t boutique_id, std::int64_t id) {
  return db_.read([&](db::Connection& c) {
    auto category = find_category(c, boutique_id, id);
    if (!category) throw domain::not_found(texts::kCategoryNotFound);
    return std::move(*category);
  });
}

CreatedCategory CategoryService::create(std::int64_t boutique_id, const CategoryDraft& draft) {
  return db_.write([&](db::Connection& c) {
    // A replay is detected before the name check, so resending an offline create never fails on
    // its own name. The lookup also finds categories deleted since, and returns them flagged
    // replayed with deleted_at set.
    if (draft.offline_id) {
      if (auto existing = find_category_by_offline_id(c, boutique_id, *draft.offline_id)) {
        return CreatedCategory{std::move(*existing), true};
      }
    }
    check_name_free(c, boutique_id, draft.nom);
    const std::int64_t id = insert_category(c, NewCategory{.boutique_id = boutique_id,
                                                           .nom = draft.nom,
                                                           .description = draft.description,
                                                           .offline_id = draft.offline_id});
    // The category is read back so the answer carries the stored dates. It was inserted in this
    // same transaction, so it is dereferenced without a check.
    return CreatedCategory{*find_category(c, boutique_id, id), false};
  });
}

Category CategoryService::update(std::int64_t boutique_id, std::int64_t id,
                                 const CategoryDraft& draft) {
  return db_.write([&](db::Connection& c) {
    // Existence is checked first, so an unknown id, or one belonging to another shop, gives
    // not-found rather than a name clash.
    if (!find_category(c, boutique_id, id)) throw domain::not_found(texts::kCategoryNotFound);
    check_name_free(c, boutique_id, draft.nom, id);
    update_category(c, id, draft.nom, draft.description);
    return *find_category(c, boutique_id, id);
  });
}

void CategoryService::remove(std::int64_t boutique_id, std::int64_t id) {
  db_.write([&](db::Connection& c) {
    const auto category = find_category(c, boutique_id, id);
    if (!category) throw domain::not_found(texts::kCategoryNotFound);
    // The general category cannot be removed, because resolve_category falls back to it.
    if (category->is_general) throw domain::Refusal(422, std::string(texts::kGeneralUndeletable));
    // Trashed products count here as well, so a category whose products are all in the trash still
    // cannot be deleted.
    if (count_category_products(c, id) > 0) {
      throw domain::Refusal(422, std::string(texts::kCategoryInUse));
    }
    delete_category(c, id);
  });
}

std::int64_t resolve_category(db::Connection& c, std::int64_t boutique_id,
                              std::optional<std::int64_t> requested) {
  // A positive id that find_category resolves for this shop is kept. None, zero, negative, unknown
  // or foreign ids all go to ensure_general_category, which may insert the general category inside
  // the caller's transaction.
  if (requested && *requested > 0 && find_category(c, boutique_id, *requested)) return *requested;
  return ensure_general_category(c, boutique_id);
}

}  // namespace tobaro::catalog
