/*
 * Reads and writes products and their stock rows through cached prepared statements. Every full
 * read uses kSelect, which joins produits, stocks and categories, and read_into maps its columns
 * by position. The SELECT list and the indices in read_into must therefore change together.
 * Trashing is done through deleted_at, which state_condition filters on. Each function that writes
 * produits reindexes the product for search afterwards. Further queries serve branch availability,
 * stock valuation, name lookup and top sellers.
 */
#include "modules/catalog/product_repository.hpp"

#include <fmt/format.h>

#include "modules/search/index.hpp"
#include "util/text_key.hpp"

namespace tobaro::catalog {
namespace {

// The columns are read by index 0 to 22 in read_into. The inner join on categories means a product
// whose category row is missing never appears in any full read.
constexpr std::string_view kSelect =
    "SELECT p.id, p.boutique_id, p.categorie_id, c.nom, p.nom, p.reference, p.code_barre, "
    "p.description, p.prix_detail, p.prix_master, p.image, p.config, p.date_achat, p.created_at, "
    "p.updated_at, p.deleted_at, s.produit_id, s.quantite_milliemes, s.prix_vente, s.prix_achat, "
    "s.date_reapprovisionnement, s.description, s.updated_at "
    "FROM produits p JOIN stocks s ON s.produit_id = p.id "
    "JOIN categories c ON c.id = p.categorie_id ";

// Only two condition texts exist, so each caller builds at most two distinct statements.
std::string_view state_condition(ProductState state) {
  return state == ProductState::live ? "p.deleted_at IS NULL" : "p.deleted_at IS NOT NULL";
}

// Reuses an existing string's storage when both the target and the column have a value. A NULL
// column empties the target.
void assign_optional(std::optional<std::string>& target, const db::Statement& s, int column) {
  const auto text = s.optional_text_view(column);
  if (!text) {
    target.reset();
  } else if (target) {
    target->assign(*text);
  } else {
    target.emplace(*text);
  }
}

// Assigns into the existing strings, so that a scan reuses their storage row after row.
void read_into(const db::Statement& s, ProductRow& row) {
  row.id = s.int64(0);
  row.boutique_id = s.int64(1);
  row.categorie_id = s.int64(2);
  row.categorie_nom.assign(s.text_view(3));
  row.nom.assign(s.text_view(4));
  row.reference.assign(s.text_view(5));
  assign_optional(row.code_barre, s, 6);
  row.description.assign(s.text_view(7));
  row.prix_detail = s.int64(8);
  row.prix_master = s.int64(9);
  assign_optional(row.image, s, 10);
  assign_optional(row.config, s, 11);
  assign_optional(row.date_achat, s, 12);
  row.created_at.assign(s.text_view(13));
  row.updated_at.assign(s.text_view(14));
  assign_optional(row.deleted_at, s, 15);
  row.stock_id = s.int64(16);
  row.quantite = s.int64(17);
  row.prix_vente = s.int64(18);
  row.prix_achat = s.int64(19);
  assign_optional(row.date_reapprovisionnement, s, 20);
  row.stock_description.assign(s.text_view(21));
  row.stock_updated_at.assign(s.text_view(22));
}

}  // namespace

// ORDER BY p.id DESC gives newest first. The single row object is overwritten on each step before
// visit sees it.
void scan_products(db::Connection& c, std::int64_t boutique_id, ProductState state,
                   const std::function<void(const ProductRow&)>& visit) {
  auto s = c.cached(fmt::format("{} WHERE p.boutique_id = ?1 AND {} ORDER BY p.id DESC", kSelect,
                                state_condition(state)));
  s->bind(1, boutique_id);
  ProductRow row;
  while (s->step()) {
    read_into(*s, row);
    visit(row);
  }
}

// COUNT(*) always yields one row, so the result of step is not checked.
std::size_t count_products(db::Connection& c, std::int64_t boutique_id, ProductState state) {
  auto s = c.cached(fmt::format("SELECT COUNT(*) FROM produits p WHERE p.boutique_id = ?1 AND {}",
                                state_condition(state)));
  s->bind(1, boutique_id);
  s->step();
  return static_cast<std::size_t>(s->int64(0));
}

// Both the id and the shop must match, so an id belonging to another shop gives nullopt, the same
// as a missing one.
std::optional<ProductRow> find_product(db::Connection& c, std::int64_t boutique_id, std::int64_t id,
                                       ProductState state) {
  auto s = c.cached(fmt::format("{} WHERE p.id = ?1 AND p.boutique_id = ?2 AND {}", kSelect,
                                state_condition(state)));
  s->bind(1, id).bind(2, boutique_id);
  if (!s->step()) return std::nullopt;
  ProductRow row;
  read_into(*s, row);
  return row;
}

std::optional<ProductRow> find_product_any_state(db::Connection& c, std::int64_t boutique_id,
                                                 std::int64_t id) {
  // No state condition, so a trashed product is found as well.
  auto s = c.cached(fmt::format("{} WHERE p.id = ?1 AND p.boutique_id = ?2", kSelect));
  s->bind(1, id).bind(2, boutique_id);
  if (!s->step()) return std::nullopt;
  ProductRow row;
  read_into(*s, row);
  return row;
}

std::optional<std::int64_t> find_product_by_offline_id(db::Connection& c, std::int64_t boutique_id,
                                                       std::string_view offline_id) {
  // No deleted_at filter: a product that has since been trashed is still found, so a replayed
  // offline record is not created twice.
  auto s = c.cached("SELECT id FROM produits WHERE boutique_id = ?1 AND offline_id = ?2");
  s->bind(1, boutique_id).bind(2, offline_id);
  if (!s->step()) return std::nullopt;
  return s->int64(0);
}

// The folded keys nom_cle and reference_cle are stored alongside the texts, for matching in
// branch_availability. The stock row takes its quantity from the table's default.
std::int64_t insert_product(db::Connection& c, const NewProduct& product) {
  const ProductFields& f = product.fields;
  auto s = c.cached(
      "INSERT INTO produits (boutique_id, categorie_id, nom, nom_cle, reference, reference_cle, "
      "description, prix_detail, prix_master, image, config, date_achat, offline_id, created_by) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
  s->bind(1, product.boutique_id)
      .bind(2, f.categorie_id)
      .bind(3, f.nom)
      .bind(4, util::text_key(f.nom))
      .bind(5, f.reference)
      .bind(6, util::text_key(f.reference))
      .bind(7, f.description)
      .bind(8, f.prix_detail)
      .bind(9, f.prix_master);
  s->bind(10, f.image);
  s->bind(11, f.config);
  s->bind(12, f.date_achat);
  s->bind(13, product.offline_id);
  s->bind(14, product.created_by);
  s->run();
  // Read right after the product insert, before the stock insert would change the last row id.
  const std::int64_t id = c.last_insert_rowid();

  auto stock = c.cached(
      "INSERT INTO stocks (produit_id, boutique_id, prix_vente, prix_achat) "
      "VALUES (?1, ?2, ?3, ?4)");
  stock->bind(1, id)
      .bind(2, product.boutique_id)
      .bind(3, product.prix_vente)
      .bind(4, product.prix_achat);
  stock->run();
  // Reindexed only after both rows exist.
  search::index_product(c, id);
  return id;
}

// Only produits is changed. Stock prices go through update_stock_prices, and the shop and offline
// id stay as inserted. updated_at is set in UTC with milliseconds.
void update_product(db::Connection& c, std::int64_t id, const ProductFields& f) {
  auto s = c.cached(
      "UPDATE produits SET categorie_id = ?2, nom = ?3, nom_cle = ?4, reference = ?5, "
      "reference_cle = ?6, description = ?7, prix_detail = ?8, prix_master = ?9, image = ?10, "
      "config = ?11, date_achat = ?12, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
      "WHERE id = ?1");
  s->bind(1, id)
      .bind(2, f.categorie_id)
      .bind(3, f.nom)
      .bind(4, util::text_key(f.nom))
      .bind(5, f.reference)
      .bind(6, util::text_key(f.reference))
      .bind(7, f.description)
      .bind(8, f.prix_detail)
      .bind(9, f.prix_master);
  s->bind(10, f.image);
  s->bind(11, f.config);
  s->bind(12, f.date_achat);
  s->run();
  search::index_product(c, id);
}

void update_stock_prices(db::Connection& c, std::int64_t produit_id, std::int64_t prix_vente,
                         std::int64_t prix_achat) {
  auto s = c.cached("UPDATE stocks SET prix_vente = ?2, prix_achat = ?3 WHERE produit_id = ?1");
  s->bind(1, produit_id).bind(2, prix_vente).bind(3, prix_achat);
  s->run();
}

void set_product_trashed(db::Connection& c, std::int64_t id, bool trashed) {
  auto s = c.cached(
      "UPDATE produits SET deleted_at = CASE WHEN ?2 = 1 THEN strftime('%Y-%m-%dT%H:%M:%fZ', "
      "'now') "
      "END, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?1");
  s->bind(1, id).bind(2, trashed ? 1 : 0);
  s->run();
  search::index_product(c, id);
}

std::vector<BranchShop> branch_availability(db::Connection& c, std::int64_t boutique_id,
                                            std::string_view reference_cle,
                                            std::string_view nom_cle) {
  // Other non-deleted shops of the same account, with the parent first, then by name and id.
  auto shops = c.prepare(
      "SELECT b.id, b.nom, b.adresse, b.telephone, b.is_parent FROM boutiques b "
      "WHERE b.account_id = (SELECT account_id FROM boutiques WHERE id = ?1) AND b.id <> ?1 "
      "AND b.deleted_at IS NULL ORDER BY b.is_parent DESC, b.nom, b.id");
  shops.bind(1, boutique_id);
  std::vector<BranchShop> result;
  while (shops.step()) {
    result.push_back(BranchShop{.boutique_id = shops.int64(0),
                                .nom = shops.text(1),
                                .adresse = shops.text(2),
                                .telephone = shops.text(3),
                                .is_parent = shops.int64(4) != 0});
  }

  // The column name is formatted into the SQL, so prepare is used instead of the cache. Callers
  // pass only the two fixed column names.
  auto match = [&](std::int64_t shop, std::string_view column, std::string_view key) {
    auto s = c.prepare(
        fmt::format("SELECT s.quantite_milliemes, s.prix_vente FROM produits p "
                    "JOIN stocks s ON s.produit_id = p.id WHERE p.boutique_id = ?1 AND p.{} = ?2 "
                    "AND p.deleted_at IS NULL ORDER BY p.id LIMIT 1",
                    column));
    s.bind(1, shop).bind(2, key);
    std::optional<std::pair<std::int64_t, std::int64_t>> found;
    if (s.step()) found.emplace(s.int64(0), s.int64(1));
    return found;
  };
  for (BranchShop& shop : result) {
    // The reference is tried first, and the name only when there is no reference match. An empty
    // key is skipped. The lowest product id wins within a shop. A shop with no match keeps both
    // optionals empty.
    auto found = reference_cle.empty() ? std::nullopt
                                       : match(shop.boutique_id, "reference_cle", reference_cle);
    if (!found && !nom_cle.empty()) found = match(shop.boutique_id, "nom_cle", nom_cle);
    if (found) {
      shop.quantite = found->first;
      shop.prix_vente = found->second;
    }
  }
  return result;
}

std::vector<StockValue> stock_values(db::Connection& c, std::int64_t boutique_id) {
  // One entry per live product of the shop, with no aggregation here.
  auto s = c.cached(
      "SELECT p.categorie_id, c.nom, s.quantite_milliemes, s.prix_vente, s.prix_achat "
      "FROM produits p JOIN stocks s ON s.produit_id = p.id "
      "JOIN categories c ON c.id = p.categorie_id "
      "WHERE p.boutique_id = ?1 AND p.deleted_at IS NULL");
  s->bind(1, boutique_id);
  std::vector<StockValue> values;
  while (s->step()) {
    values.push_back(StockValue{.categorie_id = s->int64(0),
                                .categorie_nom = s->text(1),
                                .quantite = s->int64(2),
                                .prix_vente = s->int64(3),
                                .prix_achat = s->int64(4)});
  }
  return values;
}

std::vector<std::pair<std::int64_t, std::string>> live_product_names(
    db::Connection& c, std::int64_t boutique_id, const std::vector<std::int64_t>& ids) {
  // One statement is rebound for each id and reset after its step so it can run again. Unknown or
  // trashed ids are left out, order follows `ids`, and a repeated id appears once per repeat.
  auto s = c.cached(
      "SELECT id, nom FROM produits WHERE id = ?1 AND boutique_id = ?2 AND deleted_at IS NULL");
  std::vector<std::pair<std::int64_t, std::string>> found;
  for (const std::int64_t id : ids) {
    s->bind(1, id).bind(2, boutique_id);
    if (s->step()) found.emplace_back(id, s->text(1));
    s->reset();
  }
  return found;
}

std::vector<TopSeller> top_sellers(db::Connection& c, std::int64_t boutique_id, std::size_t limit) {
  // Returns count negatively. For example, 3000 thousandths sold at 500 and 1000 returned at 500
  // give quantite 2000 and revenue 1,000,000 (thousandths × FCFA). Only products with a positive
  // net quantity are kept, and ties go by id.
  auto s = c.cached(
      "SELECT p.id, p.nom, p.image, p.description, t.quantite, t.revenue FROM ("
      "  SELECT produit_id,"
      "    SUM(CASE type WHEN 'vente' THEN quantite_milliemes ELSE -quantite_milliemes END)"
      "      AS quantite,"
      "    SUM(CASE type WHEN 'vente' THEN 1 ELSE -1 END * quantite_milliemes * prix_vente)"
      "      AS revenue"
      "  FROM mouvements_stock WHERE boutique_id = ?1 AND type IN ('vente', 'retour')"
      "  GROUP BY produit_id) t "
      "JOIN produits p ON p.id = t.produit_id "
      "WHERE p.deleted_at IS NULL AND t.quantite > 0 "
      "ORDER BY t.quantite DESC, p.id LIMIT ?2");
  s->bind(1, boutique_id).bind(2, static_cast<std::int64_t>(limit));
  std::vector<TopSeller> result;
  while (s->step()) {
    result.push_back(TopSeller{.produit_id = s->int64(0),
                               .nom = s->text(1),
                               .image = s->optional_text(2),
                               .description = s->text(3),
                               .quantite = s->int64(4),
                               .revenue_thousandths = s->int64(5)});
  }
  return result;
}

}  // namespace tobaro::catalog
