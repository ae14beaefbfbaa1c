#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::search {

// One word of a query as an index range: words from `from` (included) up to `below`
// (excluded; none when empty).
struct WordRange {
  std::string from;
  std::string below;
};

// The ids of the shop's records of `genre` ('p' or 'c') that have, for each range, a word in
// it, in their own order (`order_sql`: the ORDER BY of the target table `t`), at most `limit`.
struct ProductHit {
  std::int64_t id = 0;
  std::string nom;
  std::string reference;
  std::string nom_cle;
  std::string reference_cle;
  std::string categorie_nom;
  std::int64_t prix_detail = 0;
  std::int64_t prix_vente = 0;
  std::int64_t quantite = 0;  // thousandths
};
std::vector<ProductHit> products_by_words(db::Connection& c, std::int64_t boutique_id,
                                          const std::vector<WordRange>& words, int limit);
std::vector<ProductHit> products_in_categories(db::Connection& c, std::int64_t boutique_id,
                                               const std::vector<std::int64_t>& categories,
                                               int limit);
// The shop's live categories, id and name.
std::vector<std::pair<std::int64_t, std::string>> live_categories(db::Connection& c,
                                                                  std::int64_t boutique_id);

struct CustomerHit {
  std::int64_t id = 0;
  std::string nom;
  std::string telephone;
  std::string adresse;
  std::int64_t total_dette = 0;
  std::int64_t count_credits = 0;
};
std::vector<CustomerHit> customers_by_words(db::Connection& c, std::int64_t boutique_id,
                                            const std::vector<WordRange>& words, int limit);
// Adds the open credit sales of `hits` to them.
void add_debts(db::Connection& c, std::int64_t boutique_id, std::vector<CustomerHit>& hits);

struct InvoiceHit {
  std::int64_t id = 0;
  std::string numero;
  std::string client_nom;
  std::string date_vente;  // UTC instant
  std::int64_t montant_total = 0;
  std::int64_t montant_restant = 0;
};
std::optional<InvoiceHit> invoice_by_id(db::Connection& c, std::int64_t boutique_id,
                                        std::int64_t id);
// The latest firm sales of the customers, newest first.
std::vector<InvoiceHit> invoices_of_customers(db::Connection& c, std::int64_t boutique_id,
                                              const std::vector<std::int64_t>& clients, int limit);

std::int64_t index_version(db::Connection& c, std::int64_t boutique_id);

}  // namespace tobaro::search
