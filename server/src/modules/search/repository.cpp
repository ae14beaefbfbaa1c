#include "modules/search/repository.hpp"

#include <fmt/format.h>

#include "util/checked.hpp"

namespace tobaro::search {
namespace {

// The statement's text depends only on how many words there are and which have an upper end:
// every value the caller typed is bound, never written into the SQL.
std::string word_conditions(const char* genre, const std::vector<WordRange>& words,
                            int first_param) {
  std::string sql;
  int n = first_param;
  for (const WordRange& w : words) {
    sql += fmt::format(
        " AND t.id IN (SELECT m.cible_id FROM recherche_mots m WHERE m.boutique_id = ?1 "
        "AND m.genre = '{}' AND m.mot >= ?{}",
        genre, n++);
    if (!w.below.empty()) sql += fmt::format(" AND m.mot < ?{}", n++);
    sql += ")";
  }
  return sql;
}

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

std::string id_list(std::size_t count, int first_param) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) list += ", ";
    list += fmt::format("?{}", first_param + static_cast<int>(i));
  }
  return list;
}

}  // namespace

std::vector<ProductHit> products_by_words(db::Connection& c, std::int64_t boutique_id,
                                          const std::vector<WordRange>& words, int limit) {
  auto s = c.prepare(fmt::format("{}{} ORDER BY lower(t.nom), t.id LIMIT {}", kProductSelect,
                                 word_conditions("p", words, 2), limit));
  s.bind(1, boutique_id);
  bind_words(s, words, 2);
  return read_products(s);
}

std::vector<ProductHit> products_in_categories(db::Connection& c, std::int64_t boutique_id,
                                               const std::vector<std::int64_t>& categories,
                                               int limit) {
  if (categories.empty()) return {};
  auto s = c.prepare(fmt::format("{} AND t.categorie_id IN ({}) ORDER BY lower(t.nom), t.id LIMIT {}",
                                 kProductSelect, id_list(categories.size(), 2), limit));
  s.bind(1, boutique_id);
  for (std::size_t i = 0; i < categories.size(); ++i) {
    s.bind(2 + static_cast<int>(i), categories[i]);
  }
  return read_products(s);
}

std::vector<std::pair<std::int64_t, std::string>> live_categories(db::Connection& c,
                                                                  std::int64_t boutique_id) {
  auto s = c.cached(
      "SELECT id, nom FROM categories WHERE boutique_id = ?1 AND deleted_at IS NULL");
  s->bind(1, boutique_id);
  std::vector<std::pair<std::int64_t, std::string>> out;
  while (s->step()) out.emplace_back(s->int64(0), s->text(1));
  return out;
}

std::vector<CustomerHit> customers_by_words(db::Connection& c, std::int64_t boutique_id,
                                            const std::vector<WordRange>& words, int limit) {
  auto s = c.prepare(fmt::format(
      "SELECT t.id, t.nom, COALESCE(t.telephone, ''), COALESCE(t.adresse, '') FROM clients t "
      "WHERE t.boutique_id = ?1{} ORDER BY lower(t.nom), t.id LIMIT {}",
      word_conditions("c", words, 2), limit));
  s.bind(1, boutique_id);
  bind_words(s, words, 2);
  std::vector<CustomerHit> out;
  while (s.step()) {
    CustomerHit h;
    h.id = s.int64(0);
    h.nom = s.text(1);
    h.telephone = s.text(2);
    h.adresse = s.text(3);
    out.push_back(std::move(h));
  }
  return out;
}

void add_debts(db::Connection& c, std::int64_t boutique_id, std::vector<CustomerHit>& hits) {
  if (hits.empty()) return;
  auto s = c.prepare(fmt::format(
      "SELECT client_id, montant_restant FROM ventes WHERE boutique_id = ?1 "
      "AND client_id IN ({}) AND type_paiement = 'credit' AND statut = 'credit' "
      "AND is_proforma = 0 AND montant_restant > 0",
      id_list(hits.size(), 2)));
  s.bind(1, boutique_id);
  for (std::size_t i = 0; i < hits.size(); ++i) s.bind(2 + static_cast<int>(i), hits[i].id);
  while (s.step()) {
    const std::int64_t id = s.int64(0);
    for (CustomerHit& h : hits) {
      if (h.id != id) continue;
      h.total_dette = util::checked_add(h.total_dette, s.int64(1));
      h.count_credits += 1;
    }
  }
}

namespace {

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
  auto s = c.cached(std::string(kInvoiceSelect) + " AND v.id = ?2");
  s->bind(1, boutique_id).bind(2, id);
  if (!s->step()) return std::nullopt;
  return read_invoice(*s);
}

std::vector<InvoiceHit> invoices_of_customers(db::Connection& c, std::int64_t boutique_id,
                                              const std::vector<std::int64_t>& clients,
                                              int limit) {
  if (clients.empty()) return {};
  auto s = c.prepare(fmt::format("{} AND v.client_id IN ({}) ORDER BY v.date_vente DESC, v.id DESC "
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
  return s->step() ? s->int64(0) : 0;
}

}  // namespace tobaro::search
