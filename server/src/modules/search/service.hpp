#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "modules/search/repository.hpp"

namespace tobaro::search {

enum class Kind { all, produits, clients, factures };

// What the user typed, read: the kind its prefix or the filter asks for and the text left.
struct Query {
  Kind kind = Kind::all;
  std::string text;                     // the cleaned query, as echoed
  std::optional<std::int64_t> facture;  // an invoice number read from "FAC-2025-00042", "fac 42"…
};

// Longest query read; the rest is ignored.
inline constexpr std::size_t kMaxQueryLength = 100;
// Words of a query used; the rest are ignored.
inline constexpr std::size_t kMaxQueryWords = 5;
inline constexpr int kMaxResults = 10;

// `type` is the filter ("produits", "clients", "factures", empty); none when it is unknown.
std::optional<Query> read_query(std::string_view q, std::string_view type);

struct Branch {
  std::int64_t boutique_id = 0;
  std::string nom;
  std::string adresse;
  std::string telephone;
  std::int64_t quantite = 0;  // thousandths
  std::int64_t prix_vente = 0;
};

struct ProductResult {
  ProductHit hit;
  std::vector<Branch> filiales;  // other shops holding it, when it is out of stock here
  std::int64_t total_filiales = 0;
};

struct InvoiceResult {
  InvoiceHit hit;
  std::string date;  // the shop's day of the sale
};

struct Results {
  Query query;
  std::vector<ProductResult> produits;
  std::vector<CustomerHit> clients;
  std::vector<InvoiceResult> factures;
};

class SearchService {
 public:
  explicit SearchService(db::Database& db) : db_(db) {}
  Results search(std::int64_t boutique_id, const Query& query);

 private:
  db::Database& db_;
};

}  // namespace tobaro::search
