/*
 * Serves one shop's products: list and detail reads, creation, form updates, trashing and
 * restoring. Each operation runs inside a single db_ read or write call, so its checks and its
 * writes see one state. Every stock change goes through apply_stock_change or set_stock_quantity,
 * so each change of quantity leaves a movement with its author and source. Uploaded pictures are
 * prepared by new_picture before the write transaction opens and are only stored inside it. An
 * update passes each sent price through checked_price and the sent quantity through
 * target_quantity, and both throw before any field is written.
 */
#include "modules/catalog/product_service.hpp"

#include <fmt/format.h>

#include "domain/refusal.hpp"
#include "modules/catalog/category_service.hpp"
#include "util/decimal.hpp"
#include "util/text_key.hpp"

namespace tobaro::catalog {
namespace {

using domain::Permission;

// A price the caller sends back: unchanged values pass whoever sends them (the locked form
// sends the prices it shows); a change needs `can_change_prices`.
std::int64_t checked_price(std::optional<std::int64_t> sent, std::int64_t current,
                           bool may_change) {
  // An absent price, or one equal to the stored price, keeps the stored price with no permission
  // check. For example, with a current price of 1500, a sent 1500 returns 1500 even without
  // `may_change`, while a sent 1600 without it throws forbidden.
  if (!sent || *sent == current) return current;
  if (!may_change) throw domain::forbidden(texts::kPriceChangeRefused);
  return *sent;
}

// The stock the form asks for, or none to leave it alone. The form sends back the quantity
// it loaded beside the one typed: equal, the user did not touch it, and whatever sales
// happened since must stand; typed over a stock that has moved since the form was loaded,
// the user's figure was based on a count that no longer holds, so the save is refused (the
// caller checks this inside the write transaction, so no sale can slip in between). Older
// callers send only `quantite`: it is applied as it stands.
std::optional<std::int64_t> target_quantity(const ProductInput& input, std::int64_t current) {
  // No `quantite` sent means the stock is left as it is.
  if (!input.quantite) return std::nullopt;
  if (!input.quantite_initiale) return input.quantite;
  if (*input.quantite == *input.quantite_initiale) return std::nullopt;
  // Example: loaded 5000 and typed 6000. If the stock is now 4000 because of a sale since loading,
  // the save is refused and the message carries 4000 formatted; if it is still 5000, 6000 is
  // returned.
  if (current != *input.quantite_initiale) {
    throw domain::conflict(
        fmt::format(fmt::runtime(texts::kStockMovedMeanwhile), util::format_thousandths(current)));
  }
  return input.quantite;
}

}  // namespace

std::optional<NewPicture> ProductService::new_picture(const ProductInput& input) {
  if (!input.image) return std::nullopt;
  return PictureStore::prepare(input.image->bytes, input.image->type);
}

void ProductService::scan(std::int64_t boutique_id, ProductState state,
                          const std::function<void(std::size_t)>& start,
                          const std::function<void(const ProductRow&)>& visit) {
  // The count and the rows come from the same read snapshot, so no write can change the set
  // between what `start` is told and what `visit` receives.
  db_.read([&](db::Connection& c) {
    start(count_products(c, boutique_id, state));
    scan_products(c, boutique_id, state, visit);
  });
}

ProductDetail ProductService::detail(std::int64_t boutique_id, std::int64_t id) {
  return db_.read([&](db::Connection& c) {
    // Only live products have a detail; a trashed one reports not found, just like a missing one.
    auto product = find_product(c, boutique_id, id, ProductState::live);
    if (!product) throw domain::not_found(texts::kProductNotFound);
    return ProductDetail{std::move(*product), list_movements(c, id)};
  });
}

SavedProduct ProductService::create(const domain::AuthContext& caller, std::int64_t boutique_id,
                                    const ProductInput& input) {
  // The picture is prepared before the transaction opens; inside it, only the store step runs.
  const std::optional<NewPicture> picture = new_picture(input);
  return db_.write([&](db::Connection& c) {
    // A till resending an offline creation gets its earlier product back by offline_id, in
    // whatever state it is now, even trashed, flagged as replayed. Nothing new is written, not
    // even the picture.
    if (input.offline_id) {
      if (const auto existing = find_product_by_offline_id(c, boutique_id, *input.offline_id)) {
        return SavedProduct{*find_product_any_state(c, boutique_id, *existing), true};
      }
    }
    if (picture) PictureStore::save(c, boutique_id, *picture);
    // The retail price defaults to the selling price, so a form sending only `prix_vente` 2000
    // stores 2000 for both.
    const std::int64_t prix_vente = input.prix_vente.value_or(0);
    ProductFields fields{.categorie_id = resolve_category(c, boutique_id, input.categorie_id),
                         .nom = input.nom.value_or(""),
                         .reference = input.reference.value_or(""),
                         .description = input.description.value_or(""),
                         .prix_detail = input.prix_detail.value_or(prix_vente),
                         .prix_master = input.prix_master.value_or(0),
                         .image = picture ? std::optional(picture->chemin) : std::nullopt,
                         .config = merge_unite_mesure(input.config ? *input.config : std::nullopt,
                                                      input.unite_mesure),
                         .date_achat = input.date_achat ? *input.date_achat : std::nullopt};
    const std::int64_t id = insert_product(c, NewProduct{.boutique_id = boutique_id,
                                                         .fields = std::move(fields),
                                                         .prix_vente = prix_vente,
                                                         .prix_achat = input.prix_achat.value_or(0),
                                                         .offline_id = input.offline_id,
                                                         .created_by = caller.user_id});
    // Opening stock is recorded as an `ajout` movement only for a positive quantity; a zero,
    // negative or absent quantity writes no movement.
    if (input.quantite && *input.quantite > 0) {
      apply_stock_change(c, StockChange{.boutique_id = boutique_id,
                                        .produit_id = id,
                                        .type = MovementType::ajout,
                                        .quantite = *input.quantite,
                                        .description = std::string(texts::kOpeningStock),
                                        .user_id = caller.user_id,
                                        .source_type = "creation",
                                        .source_id = id});
    }
    // The product is read back after the writes, so the reply carries what was stored.
    return SavedProduct{*find_product(c, boutique_id, id, ProductState::live), false};
  });
}

ProductRow ProductService::update(const domain::AuthContext& caller, std::int64_t boutique_id,
                                  std::int64_t id, const ProductInput& input) {
  const std::optional<NewPicture> picture = new_picture(input);
  return db_.write([&](db::Connection& c) {
    const auto current = find_product(c, boutique_id, id, ProductState::live);
    if (!current) throw domain::not_found(texts::kProductNotFound);
    // This check runs first, inside the write transaction, so a conflict is raised before any
    // field is written and no sale can move the stock between the check and the save.
    const std::optional<std::int64_t> quantite = target_quantity(input, current->quantite);

    const bool may_change = caller.has(Permission::can_change_prices);
    // Costs are not shown to users without `can_view_margins`: what they send back for
    // the cost is what they were shown (nothing), never a new cost.
    const bool sees_costs = caller.has(Permission::can_view_margins);
    const std::int64_t prix_vente =
        checked_price(input.prix_vente, current->prix_vente, may_change);
    // For users without `can_view_margins`, the sent cost is ignored entirely and the stored cost
    // is kept.
    const std::int64_t prix_achat =
        sees_costs ? checked_price(input.prix_achat, current->prix_achat, may_change)
                   : current->prix_achat;
    std::int64_t prix_detail = current->prix_detail;
    // There are three cases. A sent value goes through checked_price. A form without the field
    // (`prix_detail_sent` false) makes the retail price follow a changed selling price: selling
    // 1000→1200 with retail 1000 gives retail 1200. A form that had the field but sent nothing
    // keeps the stored retail price.
    if (input.prix_detail) {
      prix_detail = checked_price(input.prix_detail, current->prix_detail, may_change);
    } else if (!input.prix_detail_sent && prix_vente != current->prix_vente) {
      prix_detail = prix_vente;  // forms without a retail price keep it on the selling price
    }
    const std::int64_t prix_master =
        checked_price(input.prix_master, current->prix_master, may_change);

    // Each field absent from the input keeps its stored value. The category is resolved again only
    // when `categorie_sent` is set, whether or not an id came with it.
    ProductFields fields{.categorie_id = current->categorie_id,
                         .nom = input.nom.value_or(current->nom),
                         .reference = input.reference.value_or(current->reference),
                         .description = input.description.value_or(current->description),
                         .prix_detail = prix_detail,
                         .prix_master = prix_master,
                         .image = current->image,
                         .config = input.config ? *input.config : current->config,
                         .date_achat = input.date_achat ? *input.date_achat : current->date_achat};
    if (input.categorie_sent) {
      fields.categorie_id = resolve_category(c, boutique_id, input.categorie_id);
    }
    fields.config = merge_unite_mesure(fields.config, input.unite_mesure);
    if (picture) {
      PictureStore::save(c, boutique_id, *picture);
      fields.image = picture->chemin;
    }
    update_product(c, id, fields);
    // The old picture is removed only after the row points at the new one, and inside the same
    // transaction.
    if (picture && current->image) PictureStore::remove(c, *current->image);
    // The stock row's prices are rewritten only when the selling or purchase price changed;
    // apply_stock_change copies these prices onto each later movement.
    if (prix_vente != current->prix_vente || prix_achat != current->prix_achat) {
      update_stock_prices(c, id, prix_vente, prix_achat);
    }
    // The comparison is against the quantity read at the start of this transaction.
    // set_stock_quantity reads the stock again and records the difference, with the form as
    // source.
    if (quantite && *quantite != current->quantite) {
      set_stock_quantity(c, *quantite,
                         StockChange{.boutique_id = boutique_id,
                                     .produit_id = id,
                                     .description = std::string(texts::kFormQuantityChange),
                                     .user_id = caller.user_id,
                                     .source_type = "fiche",
                                     .source_id = id});
    }
    return *find_product(c, boutique_id, id, ProductState::live);
  });
}

void ProductService::trash(std::int64_t boutique_id, std::int64_t id) {
  db_.write([&](db::Connection& c) {
    // Only a live product of this shop can be trashed; trashing one already in the trash reports
    // not found.
    if (!find_product(c, boutique_id, id, ProductState::live)) {
      throw domain::not_found(texts::kProductNotFound);
    }
    set_product_trashed(c, id, true);
  });
}

ProductRow ProductService::restore(const domain::AuthContext& caller, std::int64_t boutique_id,
                                   std::int64_t id, std::int64_t quantite) {
  return db_.write([&](db::Connection& c) {
    const auto current = find_product(c, boutique_id, id, ProductState::trashed);
    if (!current) throw domain::not_found(texts::kProductNotInTrash);
    // A stock that went negative in the trash (sales recorded offline) comes back at 0 at most.
    const std::int64_t bound = std::max<std::int64_t>(current->quantite, 0);
    if (quantite < 0) {
      throw domain::unprocessable(
          domain::Json{{"quantite", domain::Json::array({texts::kRestoreNegative})}});
    }
    if (quantite > bound) {
      throw domain::unprocessable(
          domain::Json{{"quantite", domain::Json::array({texts::kRestoreAboveStock})}});
    }
    // The product is untrashed before the stock change and before the final read, which looks for
    // a live product.
    set_product_trashed(c, id, false);
    // A quantity equal to the trashed stock writes no movement. Otherwise set_stock_quantity
    // records the difference: -2000 restored at 0 gives an `ajout` of 2000.
    if (quantite != current->quantite) {
      set_stock_quantity(c, quantite,
                         StockChange{.boutique_id = boutique_id,
                                     .produit_id = id,
                                     .description = std::string(texts::kRestoreChange),
                                     .user_id = caller.user_id,
                                     .source_type = "restauration",
                                     .source_id = id});
    }
    return *find_product(c, boutique_id, id, ProductState::live);
  });
}

BranchAvailability ProductService::branches(std::int64_t boutique_id, std::int64_t id) {
  return db_.read([&](db::Connection& c) {
    const auto product = find_product(c, boutique_id, id, ProductState::live);
    if (!product) throw domain::not_found(texts::kProductNotFound);
    // Other shops are matched on keys that util::text_key derives from this product's reference
    // and name, not on its id.
    return BranchAvailability{
        product->nom, branch_availability(c, boutique_id, util::text_key(product->reference),
                                          util::text_key(product->nom))};
  });
}

std::vector<TopSeller> ProductService::top_sellers(std::int64_t boutique_id, std::size_t limit) {
  return db_.read([&](db::Connection& c) { return catalog::top_sellers(c, boutique_id, limit); });
}

}  // namespace tobaro::catalog
