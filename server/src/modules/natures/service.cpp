/*
 * Carries out the nature operations behind the HTTP routes and the operator's command. Each one
 * reads or writes through a single db_ transaction and applies the visibility, built-in and slug
 * rules. create and update share helpers that keep config.unit_label in step with the first unit,
 * and apply_changes merges only the fields the caller sent. update and remove refuse built-in
 * natures, while update_builtin reaches them by slug and uses the same merge.
 */
#include "modules/natures/service.hpp"

#include <fmt/format.h>

#include "domain/refusal.hpp"
#include "modules/natures/naming.hpp"

namespace tobaro::natures {
namespace {

// Returns an empty string when config has no units array, when the array is empty, or when its
// first entry is not a string.
std::string first_unit(const domain::Json& config) {
  const auto it = config.find("units");
  if (it == config.end() || !it->is_array() || it->empty() || !it->front().is_string()) return {};
  return it->front().get<std::string>();
}

// Fills `unit_label` from the first unit when the caller gave none.
void ensure_unit_label(domain::Json& config) {
  // Only a missing key is filled; a label that was sent is kept as sent, even when it equals the
  // default.
  if (!config.contains("unit_label")) config["unit_label"] = default_unit_label(first_unit(config));
}

// Applies what the caller sent; the slug never changes.
void apply_changes(Nature& nature, const NatureInput& input) {
  // Sending the current slug is accepted, so a client may echo back the whole nature.
  if (input.slug && *input.slug != nature.slug) {
    throw domain::unprocessable(domain::Json{{"slug", {texts::kSlugFixed}}});
  }
  if (input.name) nature.name = *input.name;
  if (input.description) nature.description = *input.description;
  if (input.is_active) nature.is_active = *input.is_active;
  if (input.config) {
    const std::string old_first = first_unit(nature.config);
    // A label never chosen by hand follows the first unit; one chosen by hand stays.
    const bool label_was_default = !nature.config.contains("unit_label") ||
                                   nature.config["unit_label"] == default_unit_label(old_first);
    // Shallow merge: each top-level key sent replaces the stored one, and keys not sent are kept.
    for (const auto& [key, value] : input.config->items()) nature.config[key] = value;
    // Example: stored units ["litre"] with the default label for "litre", then new units ["kg"]
    // sent without a label: the label becomes the default for "kg".
    if (!input.config->contains("unit_label") && label_was_default) {
      nature.config["unit_label"] = default_unit_label(first_unit(nature.config));
    }
  }
}

}  // namespace

std::string unique_slug(db::Connection& c, std::string_view name) {
  const std::string base = slug_from_name(name);
  std::string slug = base;
  // Suffixes start at 2. With "boutique" and "boutique-2" taken, the result is "boutique-3"; each
  // candidate costs one slug_taken lookup.
  for (int n = 2; slug_taken(c, slug); ++n) slug = base + "-" + std::to_string(n);
  return slug;
}

std::vector<Nature> NatureService::list(const domain::AuthContext& caller) {
  return db_.read([&](db::Connection& c) { return list_visible(c, caller.account_id); });
}

Nature NatureService::get(const domain::AuthContext& caller, std::int64_t id) {
  auto nature = db_.read([&](db::Connection& c) { return find_visible(c, caller.account_id, id); });
  if (!nature) throw domain::not_found(texts::kNotFound);
  return *nature;
}

Nature NatureService::create(const domain::AuthContext& caller, NatureInput input) {
  // The unit label is settled before the write transaction starts.
  domain::Json config = input.config.value_or(domain::Json::object());
  ensure_unit_label(config);
  return db_.write([&](db::Connection& c) {
    NewNature nature{.account_id = caller.account_id,
                     .name = input.name.value_or(""),
                     .slug = unique_slug(c, input.name.value_or("")),
                     .description = input.description.value_or(""),
                     .is_active = input.is_active.value_or(true),
                     .config = config,
                     .is_builtin = false};
    const std::int64_t id = insert(c, nature);
    // Reads the row back so the caller receives it as stored.
    return *find_visible(c, caller.account_id, id);
  });
}

Nature NatureService::update(const domain::AuthContext& caller, std::int64_t id,
                             NatureInput input) {
  return db_.write([&](db::Connection& c) {
    auto found = find_visible(c, caller.account_id, id);
    if (!found) throw domain::not_found(texts::kNotFound);
    Nature nature = std::move(*found);
    // Shared by every account: one owner's edit would rename or switch off the nature of
    // everybody else's shops. Only the operator adjusts them (update_builtin).
    if (nature.is_builtin) throw domain::forbidden(texts::kBuiltinReadOnly);
    apply_changes(nature, input);
    natures::update(c, nature);
    return *find_visible(c, caller.account_id, id);
  });
}

Nature update_builtin(db::Database& db, std::string_view slug, const NatureInput& input) {
  return db.write([&](db::Connection& c) {
    auto found = find_by_slug(c, slug);
    // A slug that exists but belongs to an account's nature is reported as not found, the same as
    // an unknown slug.
    if (!found || !found->is_builtin) {
      throw domain::not_found(fmt::format("Aucune nature prédéfinie n'a le slug « {} ».", slug));
    }
    Nature nature = std::move(*found);
    apply_changes(nature, input);
    natures::update(c, nature);
    // find_by_id rather than find_visible, because there is no caller account here.
    return *find_by_id(c, nature.id);
  });
}

void NatureService::remove(const domain::AuthContext& caller, std::int64_t id) {
  db_.write([&](db::Connection& c) {
    const auto nature = find_visible(c, caller.account_id, id);
    if (!nature) throw domain::not_found(texts::kNotFound);
    // Built-in natures are refused before the usage count, so they get the built-in message even
    // when shops use them.
    if (nature->is_builtin) throw domain::Refusal(422, std::string(texts::kBuiltinDelete));
    // A nature still attached to any shop is kept; the count runs in the same transaction as the
    // delete.
    if (count_shops_using(c, id) > 0) throw domain::Refusal(422, std::string(texts::kInUse));
    natures::remove(c, id);
  });
}

}  // namespace tobaro::natures
