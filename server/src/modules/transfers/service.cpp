/*
 * Runs inter-shop transfers. The read methods each use one db_.read call, while execute does all
 * its work inside one db_.write callback, so the checks, both stock changes and the records happen
 * in a single write. Execute works in this order: idempotency lookup, destination check, reading
 * the source products and totals, inserting the transfer row, then for each line a withdrawal,
 * finding or creating the destination product, an addition, and the line record. When the
 * destination has no matching product or category, one is created from the source's fields.
 */
#include "modules/transfers/service.hpp"

#include <fmt/format.h>

#include <ctime>
#include <set>

#include "domain/refusal.hpp"
#include "modules/catalog/category_repository.hpp"
#include "modules/catalog/product_repository.hpp"
#include "modules/catalog/product_service.hpp"
#include "modules/catalog/stock_movements.hpp"
#include "modules/ledger/posting.hpp"
#include "util/checked.hpp"
#include "util/decimal.hpp"
#include "util/text_key.hpp"
#include "util/time.hpp"

namespace tobaro::transfers {
namespace {

// The first four characters are the year that transfer_number reads; the 32-byte buffer is larger
// than the fixed 20-character output.
std::string now_instant() {
  const std::time_t now = static_cast<std::time_t>(util::unix_now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string shop_name(db::Connection& c, std::int64_t boutique_id) {
  // An unknown id gives an empty name, which then appears in the destination's movement
  // description.
  auto s = c.cached("SELECT nom FROM boutiques WHERE id = ?1");
  s->bind(1, boutique_id);
  std::string nom;
  if (s->step()) nom = s->text(0);
  // Steps through any remaining rows so the cached statement runs to completion before it is
  // reused.
  while (s->step()) {
  }
  return nom;
}

// True only when `other` is an open shop of the same account as `boutique_id`, whether or not it
// is that shop itself.
bool in_same_account(db::Connection& c, std::int64_t boutique_id, std::int64_t other) {
  auto s = c.cached(
      "SELECT 1 FROM boutiques o JOIN boutiques b ON b.account_id = o.account_id "
      "WHERE b.id = ?1 AND o.id = ?2 AND o.deleted_at IS NULL");
  s->bind(1, boutique_id).bind(2, other);
  const bool found = s->step();
  while (s->step()) {
  }
  return found;
}

// The destination's category of the same name, created there when it has none.
std::int64_t destination_category(db::Connection& c, std::int64_t dest_id,
                                  const catalog::ProductRow& source) {
  const std::string key = util::text_key(source.categorie_nom);
  // A source product with a blank category name goes to the destination's general category.
  if (key.empty()) return catalog::ensure_general_category(c, dest_id);
  if (const auto found = category_by_name(c, dest_id, key)) return *found;
  // When the name folds to the general category's name but no category of that name was found,
  // ensure_general_category is used instead of inserting a second copy.
  if (key == util::text_key(catalog::kGeneralCategory)) {
    return catalog::ensure_general_category(c, dest_id);
  }
  return catalog::insert_category(
      c, catalog::NewCategory{.boutique_id = dest_id, .nom = source.categorie_nom});
}

// The destination's product for the same goods, created as a copy of the source's when none
// matches. The picture stays with the source: a stored file belongs to one product.
std::int64_t destination_product(db::Connection& c, std::int64_t dest_id,
                                 const catalog::ProductRow& source, std::int64_t user_id) {
  // A product is matched on the folded reference first, then on the folded name. A new copy gets
  // no stock here: stock only arrives through the `ajout` movement in execute.
  if (const auto found = matching_product(c, dest_id, util::text_key(source.reference),
                                          util::text_key(source.nom))) {
    return *found;
  }
  return catalog::insert_product(
      c, catalog::NewProduct{.boutique_id = dest_id,
                             .fields = {.categorie_id = destination_category(c, dest_id, source),
                                        .nom = source.nom,
                                        .reference = source.reference,
                                        .description = source.description,
                                        .prix_detail = source.prix_detail,
                                        .prix_master = source.prix_master,
                                        .config = source.config},
                             .prix_vente = source.prix_vente,
                             .prix_achat = source.prix_achat,
                             .created_by = user_id});
}

}  // namespace

// For example, id 42 gives "TRF-<year>-00042". Ids above 99999 simply get more digits, and a date
// shorter than four characters gives the year "0000".
std::string transfer_number(const TransferRow& transfer) {
  const std::string year =
      transfer.date_transfert.size() >= 4 ? transfer.date_transfert.substr(0, 4) : "0000";
  return fmt::format("TRF-{}-{:05}", year, transfer.id);
}

std::vector<ShopCard> TransferService::partners(std::int64_t boutique_id) {
  return db_.read([&](db::Connection& c) { return partner_shops(c, boutique_id); });
}

std::vector<TransferRow> TransferService::list(std::int64_t boutique_id) {
  return db_.read([&](db::Connection& c) { return list_transfers(c, boutique_id); });
}

TransferRow TransferService::get(std::int64_t boutique_id, std::int64_t id) {
  return db_.read([&](db::Connection& c) {
    auto found = find_transfer(c, boutique_id, id);
    // A transfer that exists but involves neither side of this shop also gets this not-found
    // answer.
    if (!found) throw domain::not_found(texts::kTransferNotFound);
    return std::move(*found);
  });
}

RecordedTransfer TransferService::execute(const domain::AuthContext& caller,
                                          std::int64_t boutique_id,
                                          const TransferRequest& request) {
  // The try surrounds the whole write, so an Overflow from any checked_add or checked_times inside
  // the callback becomes the same 422 as a value that is too large.
  try {
    return db_.write([&](db::Connection& c) {
      if (request.cle_idempotence) {
        // The replay check comes before any validation, so a retry with a different body still
        // returns the first transfer and moves nothing.
        if (const auto done = find_transfer_by_key(c, boutique_id, *request.cle_idempotence)) {
          return RecordedTransfer{*find_transfer(c, boutique_id, *done), true};
        }
      }
      const auto dest = find_partner_shop(c, boutique_id, request.boutique_dest_id);
      if (!dest) {
        // Another account's shop, or none: the same answer, so that ids reveal nothing.
        if (!in_same_account(c, boutique_id, request.boutique_dest_id)) {
          throw domain::not_found(texts::kUnknownDestination);
        }
        throw domain::Refusal(422, std::string(texts::kInvalidDestination));
      }

      // The source products, read inside the transaction: their prices are those in force.
      const bool fractions = counts_fractions(c, boutique_id);
      std::vector<catalog::ProductRow> products;
      std::set<std::int64_t> distinct;
      std::int64_t total_quantite = 0;
      std::int64_t valeur = 0;
      for (std::size_t i = 0; i < request.articles.size(); ++i) {
        const TransferArticle& article = request.articles[i];
        auto product =
            catalog::find_product(c, boutique_id, article.produit_id, catalog::ProductState::live);
        if (!product) throw domain::not_found(catalog::texts::kProductNotFound);
        // In a whole-unit shop, 1500 thousandths (1.5 units) is refused, while 2000 is accepted.
        if (!fractions && article.quantite % util::kThousandth != 0) {
          throw domain::Refusal(422, fmt::format(fmt::runtime(texts::kWholeUnits), i + 1));
        }
        // Products are counted once each: a product on two lines counts once in total_articles,
        // but both of its lines move stock.
        distinct.insert(article.produit_id);
        total_quantite = util::checked_add(total_quantite, article.quantite);
        // The value is purchase price times quantity in thousandths: 2000 thousandths at a price
        // of 250 adds 500000. That same scale is what is compared with kMaxLineAmount.
        valeur =
            util::checked_add(valeur, util::checked_times(product->prix_achat, article.quantite));
        products.push_back(std::move(*product));
      }
      if (valeur > ledger::kMaxLineAmount) {
        throw domain::Refusal(422, std::string(texts::kTransferTooLarge));
      }

      TransferRow row;
      // The date is set before the insert so the stored date and the number built from it agree.
      row.date_transfert = now_instant();
      row.id = insert_transfer(
          c, NewTransfer{.boutique_source_id = boutique_id,
                         .boutique_dest_id = dest->id,
                         .date_transfert = row.date_transfert,
                         .user_id = caller.user_id,
                         .note = request.note.value_or(""),
                         .total_articles = static_cast<std::int64_t>(distinct.size()),
                         .total_quantite = total_quantite,
                         .valeur_totale = valeur,
                         .cle_idempotence = request.cle_idempotence});
      // Built only after the insert, because the number embeds the new id.
      const std::string numero = transfer_number(row);
      const std::string source_nom = shop_name(c, boutique_id);

      for (std::size_t i = 0; i < request.articles.size(); ++i) {
        const TransferArticle& article = request.articles[i];
        // `products` was filled in the same order as `articles`, so index i pairs each line with
        // its product.
        const catalog::ProductRow& product = products[i];
        const catalog::StockAfter after = catalog::apply_stock_change(
            c, catalog::StockChange{
                   .boutique_id = boutique_id,
                   .produit_id = product.id,
                   .type = catalog::MovementType::retrait,
                   .quantite = article.quantite,
                   .description = fmt::format("Transfert {} vers {}", numero, dest->nom),
                   .user_id = caller.user_id,
                   .source_type = "transfert",
                   .source_id = row.id});
        // Stock is checked after the withdrawal: with 3000 in stock and 5000 asked, after.quantite
        // is −2000, and the message shows 3000 available. Throwing here leaves the write callback,
        // so the lines already processed are abandoned along with this one.
        if (after.quantite < 0) {
          throw domain::Refusal(
              422,
              fmt::format("Stock insuffisant pour '{}'. Disponible : {}, demandé : {}.",
                          product.nom, util::format_thousandths(after.quantite + article.quantite),
                          util::format_thousandths(article.quantite)));
        }
        // The lookup happens on each line, so when a product appears on two lines, the copy
        // created for the first is matched for the second.
        const std::int64_t dest_product = destination_product(c, dest->id, product, caller.user_id);
        catalog::apply_stock_change(
            c, catalog::StockChange{
                   .boutique_id = dest->id,
                   .produit_id = dest_product,
                   .type = catalog::MovementType::ajout,
                   .quantite = article.quantite,
                   .description = fmt::format("Transfert {} depuis {}", numero, source_nom),
                   .user_id = caller.user_id,
                   .source_type = "transfert",
                   .source_id = row.id});
        insert_transfer_line(c, row.id,
                             TransferLine{.produit_id = product.id,
                                          .produit_dest_id = dest_product,
                                          .nom = product.nom,
                                          .reference = product.reference,
                                          .quantite = article.quantite,
                                          .prix_achat = product.prix_achat,
                                          .prix_vente = product.prix_vente});
      }
      // The transfer is read back as stored, so the answer carries its shop cards and lines, just
      // as a replay would.
      return RecordedTransfer{*find_transfer(c, boutique_id, row.id), false};
    });
  } catch (const util::Overflow&) {
    // Any overflow in the totals is reported as a transfer that is too large.
    throw domain::Refusal(422, std::string(texts::kTransferTooLarge));
  }
}

}  // namespace tobaro::transfers
