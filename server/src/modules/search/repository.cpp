/*
 * Reads the search index and the records it points to. matching_ids ranks the query's word ranges
 * by how many index rows each one has. It then builds one statement where the rarest range reads
 * the index and every other range is an EXISTS probe on the same record, and returns record ids in
 * sort-key order. The product and customer readers load those ids from their own tables. Other
 * functions list products by category, live categories, per-customer open credit, invoices by id
 * or by customer, and the shop's index version.
 */
#include "modules/search/repository.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "modules/search/words.hpp"
#include "util/checked.hpp"

namespace tobaro::search {
namespace {

// The statement's text depends only on how many words there are and which have an upper end:
// every value the caller typed is bound, never written into the SQL. The first word's range is
// read from the index in name order; each other word is a probe among the same record's words.
std::string matching_sql(const char* genre, const std::vector<WordRange>& words, int limit) {
  // The genre is formatted into the SQL, and callers pass it as the literal 'p' or 'c'. Parameter
  // ?1 is the shop and ?2 is the first word's lower end.
  std::string sql = fmt::format(
      "SELECT m.cible_id, MIN(m.tri) AS tri_min FROM recherche_mots m "
      "WHERE m.boutique_id = ?1 AND m.genre = '{}' AND m.mot >= ?2",
      genre);
  // n is the next parameter number. It must advance in exactly the order bind_words binds, or
  // values land on the wrong placeholders.
  int n = 3;
  // With two words where only the first has an upper end, the first uses ?2 and ?3 and the second
  // uses ?4.
  if (!words.front().below.empty()) sql += fmt::format(" AND m.mot < ?{}", n++);
  for (std::size_t i = 1; i < words.size(); ++i) {
    sql += fmt::format(
        " AND EXISTS (SELECT 1 FROM recherche_mots o WHERE o.genre = '{}' "
        "AND o.cible_id = m.cible_id AND o.mot >= ?{}",
        genre, n++);
    if (!words[i].below.empty()) sql += fmt::format(" AND o.mot < ?{}", n++);
    sql += ")";
  }
  // Every row of a record carries the same tri, so MIN only lifts that value out of the group.
  // Grouping returns each id once, and the id breaks ties between equal keys.
  sql += fmt::format(" GROUP BY m.cible_id ORDER BY tri_min, m.cible_id LIMIT {}", limit);
  return sql;
}

// Binds in the same order matching_sql numbers its parameters: each word's lower end, then its
// upper end when that is not empty.
void bind_words(db::Statement& s, const std::vector<WordRange>& words, int first_param) {
  int n = first_param;
  for (const WordRange& w : words) {
    s.bind(n++, w.from);
    if (!w.below.empty()) s.bind(n++, w.below);
  }
}

constexpr std::string_view kProductSelect =
    "SELECT t.id, t.nom, t.reference, t.nom_cle, t.reference_cle, c.nom, t.prix_detail, "
    "COALESCE(s.prix_vente, 0), COALESCE(s.quantite_milliemes, 0) "
    "FROM produits t JOIN categories c ON c.id = t.categorie_id "
    "LEFT JOIN stocks s ON s.produit_id = t.id "
    "WHERE t.boutique_id = ?1 AND t.deleted_at IS NULL";

// The columns follow kProductSelect. Price and quantity read 0 when the product has no stock row.
std::vector<ProductHit> read_products(db::Statement& s) {
  std::vector<ProductHit> out;
  while (s.step()) {
    ProductHit h;
    h.id = s.int64(0);
    h.nom = s.text(1);
    h.reference = s.text(2);
    h.nom_cle = s.text(3);
    h.reference_cle = s.text(4);
    h.categorie_nom = s.text(5);
    h.prix_detail = s.int64(6);
    h.prix_vente = s.int64(7);
    h.quantite = s.int64(8);
    out.push_back(std::move(h));
  }
  return out;
}

// A count of 3 with first_param 2 gives "?2, ?3, ?4". A count of 0 gives an empty string, which is
// why callers return early on empty input.
std::string id_list(std::size_t count, int first_param) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) list += ", ";
    list += fmt::format("?{}", first_param + static_cast<int>(i));
  }
  return list;
}

}  // namespace

std::vector<std::int64_t> matching_ids(db::Connection& c, std::int64_t boutique_id,
                                       const char* genre, const std::vector<WordRange>& words,
                                       int limit) {
  // With no words there is nothing to match, so an empty list is returned rather than every
  // record.
  if (words.empty()) return {};
  // The word with the fewest records leads, and the others are tried from the rarest: a
  // common word ("article" in half the shop) then costs a probe per candidate of the rare one
  // instead of a read of half the shop. Counting stops at a cap, which is enough to rank.
  std::vector<std::pair<std::int64_t, std::size_t>> counts;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const WordRange& w = words[i];
    // The inner LIMIT caps each count at 5000 rows, so a very common word costs at most that many
    // index reads to rank.
    auto n = c.prepare(
        fmt::format("SELECT COUNT(*) FROM (SELECT 1 FROM recherche_mots WHERE boutique_id = ?1 "
                    "AND genre = '{}' AND mot >= ?2{} LIMIT 5000) AS premiers",
                    genre, w.below.empty() ? "" : " AND mot < ?3"));
    n.bind(1, boutique_id).bind(2, w.from);
    if (!w.below.empty()) n.bind(3, w.below);
    n.step();
    if (n.int64(0) == 0) return {};  // a word nothing has: no record has them all
    counts.emplace_back(n.int64(0), i);
  }
  // The pairs sort by count, and words with equal counts keep their order in the query.
  std::stable_sort(counts.begin(), counts.end());
  std::vector<WordRange> ordered;
  for (const auto& [count, i] : counts) ordered.push_back(words[i]);
  // Only the limit and the parameter count shape the statement's text; every word goes through
  // bind_words.
  auto s = c.prepare(matching_sql(genre, ordered, limit));
  s.bind(1, boutique_id);
  bind_words(s, ordered, 2);
  std::vector<std::int64_t> ids;
  while (s.step()) ids.push_back(s.int64(0));
  return ids;
}

std::vector<ProductHit> products_by_words(db::Connection& c, std::int64_t boutique_id,
                                          const std::vector<WordRange>& words, int limit) {
  const std::vector<std::int64_t> ids = matching_ids(c, boutique_id, "p", words, limit);
  if (ids.empty()) return {};
  // The IN list imposes no order on the rows, so the service sorts products by name afterwards.
  auto s = c.prepare(fmt::format("{} AND t.id IN ({})", kProductSelect, id_list(ids.size(), 2)));
  s.bind(1, boutique_id);
  // Parameter 2 + i carries ids[i], which matches id_list's numbering.
  for (std::size_t i = 0; i < ids.size(); ++i) s.bind(2 + static_cast<int>(i), ids[i]);
  return read_products(s);
}

std::vector<ProductHit> products_in_categories(db::Connection& c, std::int64_t boutique_id,
                                               const std::vector<std::int64_t>& categories,
                                               int limit) {
  if (categories.empty()) return {};
  // These rows are ordered by nom_cle, but the service sorts its merged list again by the sort key
  // of the name.
  auto s = c.prepare(fmt::format("{} AND t.categorie_id IN ({}) ORDER BY t.nom_cle, t.id LIMIT {}",
                                 kProductSelect, id_list(categories.size(), 2), limit));
  s.bind(1, boutique_id);
  for (std::size_t i = 0; i < categories.size(); ++i) {
    s.bind(2 + static_cast<int>(i), categories[i]);
  }
  return read_products(s);
}

std::vector<std::pair<std::int64_t, std::string>> live_categories(db::Connection& c,
                                                                  std::int64_t boutique_id) {
  // Categories that are in the trash are left out.
  auto s = c.cached("SELECT id, nom FROM categories WHERE boutique_id = ?1 AND deleted_at IS NULL");
  s->bind(1, boutique_id);
  std::vector<std::pair<std::int64_t, std::string>> out;
  while (s->step()) out.emplace_back(s->int64(0), s->text(1));
  return out;
}

std::vector<CustomerHit> customers_by_words(db::Connection& c, std::int64_t boutique_id,
                                            const std::vector<WordRange>& words, int limit) {
  const std::vector<std::int64_t> ids = matching_ids(c, boutique_id, "c", words, limit);
  if (ids.empty()) return {};
  auto s = c.prepare(fmt::format(
      "SELECT t.id, t.nom, COALESCE(t.telephone, ''), COALESCE(t.adresse, '') FROM clients t "
      "WHERE t.boutique_id = ?1 AND t.id IN ({})",
      id_list(ids.size(), 2)));
  s.bind(1, boutique_id);
  for (std::size_t i = 0; i < ids.size(); ++i) s.bind(2 + static_cast<int>(i), ids[i]);
  std::vector<CustomerHit> out;
  while (s.step()) {
    CustomerHit h;
    h.id = s.int64(0);
    h.nom = s.text(1);
    h.telephone = s.text(2);
    h.adresse = s.text(3);
    out.push_back(std::move(h));
  }
  // The IN query returns rows in no particular order, so they are sorted again by the sort key of
  // the name and then by id, the same order matching_ids used.
  std::stable_sort(out.begin(), out.end(), [](const CustomerHit& a, const CustomerHit& b) {
    return std::pair(sort_key(a.nom), a.id) < std::pair(sort_key(b.nom), b.id);
  });
  return out;
}

void add_debts(db::Connection& c, std::int64_t boutique_id, std::vector<CustomerHit>& hits) {
  if (hits.empty()) return;
  // Only sales that are still on credit count as debt: credit payment, credit status, not
  // proforma, and some amount still owed.
  auto s = c.prepare(
      fmt::format("SELECT client_id, montant_restant FROM ventes WHERE boutique_id = ?1 "
                  "AND client_id IN ({}) AND type_paiement = 'credit' AND statut = 'credit' "
                  "AND is_proforma = 0 AND montant_restant > 0",
                  id_list(hits.size(), 2)));
  s.bind(1, boutique_id);
  for (std::size_t i = 0; i < hits.size(); ++i) s.bind(2 + static_cast<int>(i), hits[i].id);
  while (s.step()) {
    const std::int64_t id = s.int64(0);
    // Each sale adds its remaining amount and one credit to the hit with the same client id, and
    // the sum goes through util::checked_add.
    for (CustomerHit& h : hits) {
      if (h.id != id) continue;
      h.total_dette = util::checked_add(h.total_dette, s.int64(1));
      h.count_credits += 1;
    }
  }
}

namespace {

// The customer's name falls back to the name stored on the sale when there is no customer row or
// its name is empty. The number is empty when the sale has no invoice row. Cancelled and proforma
// sales never appear.
constexpr std::string_view kInvoiceSelect =
    "SELECT v.id, COALESCE(f.numero, ''), COALESCE(NULLIF(cl.nom, ''), v.client_nom), "
    "v.date_vente, v.montant_total, v.montant_restant "
    "FROM ventes v LEFT JOIN factures f ON f.id = v.id "
    "LEFT JOIN clients cl ON cl.id = v.client_id "
    "WHERE v.boutique_id = ?1 AND v.is_proforma = 0 AND v.statut <> 'annulee' "
    "AND v.statut <> 'proforma'";

InvoiceHit read_invoice(const db::Statement& s) {
  InvoiceHit h;
  h.id = s.int64(0);
  h.numero = s.text(1);
  h.client_nom = s.text(2);
  h.date_vente = s.text(3);
  h.montant_total = s.int64(4);
  h.montant_restant = s.int64(5);
  return h;
}

}  // namespace

std::optional<InvoiceHit> invoice_by_id(db::Connection& c, std::int64_t boutique_id,
                                        std::int64_t id) {
  // The statement text is fixed, so it can be cached; only the bound shop and id change.
  auto s = c.cached(std::string(kInvoiceSelect) + " AND v.id = ?2");
  s->bind(1, boutique_id).bind(2, id);
  if (!s->step()) return std::nullopt;
  return read_invoice(*s);
}

std::vector<InvoiceHit> invoices_of_customers(db::Connection& c, std::int64_t boutique_id,
                                              const std::vector<std::int64_t>& clients, int limit) {
  if (clients.empty()) return {};
  // Newest first, with the higher id first among sales of the same date.
  auto s =
      c.prepare(fmt::format("{} AND v.client_id IN ({}) ORDER BY v.date_vente DESC, v.id DESC "
                            "LIMIT {}",
                            kInvoiceSelect, id_list(clients.size(), 2), limit));
  s.bind(1, boutique_id);
  for (std::size_t i = 0; i < clients.size(); ++i) s.bind(2 + static_cast<int>(i), clients[i]);
  std::vector<InvoiceHit> out;
  while (s.step()) out.push_back(read_invoice(s));
  return out;
}

std::int64_t index_version(db::Connection& c, std::int64_t boutique_id) {
  auto s = c.cached("SELECT recherche_version FROM boutiques WHERE id = ?1");
  s->bind(1, boutique_id);
  // A shop with no row reads as version 0, which is below kIndexVersion, so search reindexes it.
  return s->step() ? s->int64(0) : 0;
}

}  // namespace tobaro::search
