/*
 * Parses a search request and runs it across one shop's products, customers and invoices.
 * read_query takes the kind from the type, a leading sign or invoice-like text, and pulls out an
 * invoice number. search first reindexes an outdated shop in a write. Then, in one read, it
 * gathers products by words and by matching category, with branch stock for those out of stock
 * here. It also gathers customers by words, invoices by number or by those customers, and the
 * customers' debts, capping each list at kMaxResults.
 */
#include "modules/search/service.hpp"

#include <algorithm>
#include <cctype>

#include "domain/text.hpp"
#include "modules/catalog/product_repository.hpp"
#include "modules/credits/repository.hpp"
#include "modules/search/index.hpp"
#include "modules/search/words.hpp"
#include "util/checked.hpp"
#include "util/time.hpp"
#include "util/zone_time.hpp"

namespace tobaro::search {
namespace {

bool all_digits(std::string_view s) {
  // Empty text is not counted as digits, so an empty rest never reaches stoll.
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The first `max` code points of `text`.
std::string cut(std::string_view text, std::size_t max) {
  std::size_t i = 0, n = 0;
  while (i < text.size() && n < max) {
    const std::size_t len = domain::utf8_sequence_length(text, i);
    // An invalid byte, whose length is 0, still moves on by one, so the loop always ends and
    // counts that byte as one code point.
    i += len == 0 ? 1 : len;
    ++n;
  }
  return std::string(text.substr(0, i));
}

// "FAC-2025-00042", "fac 42", "fac42", "FAC-42", "42": the sale's number.
std::optional<std::int64_t> invoice_number(std::string_view text) {
  std::string lower;
  for (const char ch : text)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::string_view rest = lower;
  if (rest.starts_with("fac")) {
    rest.remove_prefix(3);
    // Separators after "fac" are skipped, so "fac - #42" leaves "42".
    while (!rest.empty() && (rest.front() == '-' || rest.front() == ' ' || rest.front() == '#')) {
      rest.remove_prefix(1);
    }
    // The year of "FAC-YYYY-NNNNN" goes before the number.
    if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
      if (!all_digits(rest.substr(0, dash))) return std::nullopt;
      rest.remove_prefix(dash + 1);
    }
  }
  if (rest.starts_with("#")) rest.remove_prefix(1);
  // At most 15 digits keeps stoll well inside the int64 range.
  if (!all_digits(rest) || rest.size() > 15) return std::nullopt;
  const std::int64_t id = std::stoll(std::string(rest));
  // A zero such as "0" or "000" is not a sale number.
  if (id <= 0) return std::nullopt;
  return id;
}

std::vector<WordRange> ranges_of(std::string_view text) {
  std::vector<std::string> words = search_words(text);
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  // A word that is the prefix of another adds nothing: "ri riz" asks for "riz".
  std::vector<std::string> kept;
  for (const std::string& w : words) {
    const bool covered = std::any_of(words.begin(), words.end(), [&](const std::string& o) {
      return o.size() > w.size() && o.starts_with(w);
    });
    if (!covered) kept.push_back(w);
  }
  // The longest words first: they narrow the most.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  // Extra words are dropped after the sort by length, so the shortest ones go.
  if (kept.size() > kMaxQueryWords) kept.resize(kMaxQueryWords);
  std::vector<WordRange> ranges;
  for (std::string& w : kept) {
    // The range covers every word that starts with w; an empty upper end means the range has no
    // end.
    std::string below = prefix_upper_bound(w);
    ranges.push_back(WordRange{std::move(w), std::move(below)});
  }
  return ranges;
}

// Whether every query word starts one of the words of `text`.
bool matches_all(const std::vector<WordRange>& ranges, std::string_view text) {
  // Category names are not in the index, so they are split here with the same search_words the
  // index uses.
  const std::vector<std::string> words = search_words(text);
  return std::all_of(ranges.begin(), ranges.end(), [&](const WordRange& r) {
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& w) { return w.starts_with(r.from); });
  });
}

}  // namespace

std::optional<Query> read_query(std::string_view q, std::string_view type) {
  Query query;
  if (type == "produits") {
    query.kind = Kind::produits;
  } else if (type == "clients") {
    query.kind = Kind::clients;
  } else if (type == "factures") {
    query.kind = Kind::factures;
  } else if (!type.empty() && type != "all") {
    return std::nullopt;
  }
  // The text is cut to kMaxQueryLength code points before it is trimmed.
  std::string text = domain::trim(cut(q, kMaxQueryLength));
  // The sign picks the kind only when no type was given: '#' means products, '@' customers, and
  // '!' or '$' invoices. The sign is removed in every case.
  if (!text.empty() && (text[0] == '#' || text[0] == '@' || text[0] == '!' || text[0] == '$')) {
    if (query.kind == Kind::all) {
      query.kind = text[0] == '#'   ? Kind::produits
                   : text[0] == '@' ? Kind::clients
                                    : Kind::factures;
    }
    text = domain::trim(std::string_view(text).substr(1));
  }
  if (query.kind == Kind::all || query.kind == Kind::factures) {
    // substr gives fewer than three characters when the text is shorter.
    std::string lower = text.substr(0, 3);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Under all, "FAC-42" switches the kind to invoices with number 42. "fac riz" yields no number
    // and stays a search of all kinds.
    if (lower == "fac") {
      if (const auto id = invoice_number(text)) {
        query.kind = Kind::factures;
        query.facture = id;
      }
    } else if (query.kind == Kind::factures || all_digits(text)) {
      query.facture = invoice_number(text);
    }
  }
  query.text = std::move(text);
  return query;
}

Results SearchService::search(std::int64_t boutique_id, const Query& query) {
  Results results;
  results.query = query;
  // One letter (or nothing) names too much to be worth a search; an invoice number is exact.
  if (domain::utf8_length(query.text) < 2 && !query.facture) return results;

  // The version is read first and checked again inside the write, so a shop that another request
  // reindexed in the meantime is not redone.
  if (db_.read([&](db::Connection& c) { return index_version(c, boutique_id); }) < kIndexVersion) {
    db_.write([&](db::Connection& c) {
      if (index_version(c, boutique_id) < kIndexVersion) reindex_shop(c, boutique_id);
    });
  }
  const std::vector<WordRange> ranges = ranges_of(query.text);
  const bool want_products = query.kind == Kind::all || query.kind == Kind::produits;
  const bool want_customers = query.kind == Kind::all || query.kind == Kind::clients;
  const bool want_invoices = query.kind == Kind::all || query.kind == Kind::factures;

  db_.read([&](db::Connection& c) {
    // Text with no words, such as a bare invoice number, gives no ranges, so no product search
    // runs.
    if (want_products && !ranges.empty()) {
      std::vector<ProductHit> hits = products_by_words(c, boutique_id, ranges, kMaxResults);
      std::vector<std::int64_t> categories;
      for (const auto& [id, nom] : live_categories(c, boutique_id)) {
        if (matches_all(ranges, nom)) categories.push_back(id);
      }
      // Products of every category whose name matches all the words are added, unless the word
      // search already found them.
      for (ProductHit& h : products_in_categories(c, boutique_id, categories, kMaxResults)) {
        const bool known = std::any_of(hits.begin(), hits.end(),
                                       [&](const ProductHit& o) { return o.id == h.id; });
        if (!known) hits.push_back(std::move(h));
      }
      std::stable_sort(hits.begin(), hits.end(), [](const ProductHit& a, const ProductHit& b) {
        return std::pair(sort_key(a.nom), a.id) < std::pair(sort_key(b.nom), b.id);
      });
      // The cap is applied after merging and sorting by name, so the two sources share
      // kMaxResults.
      if (hits.size() > kMaxResults) hits.resize(kMaxResults);
      for (ProductHit& h : hits) {
        ProductResult r;
        // Branch stock is looked up only for products out of stock in this shop. Branches with no
        // quantity, or none above zero, are skipped.
        if (h.quantite <= 0) {
          for (const catalog::BranchShop& b :
               catalog::branch_availability(c, boutique_id, h.reference_cle, h.nom_cle)) {
            if (!b.quantite || *b.quantite <= 0) continue;
            r.filiales.push_back(Branch{b.boutique_id, b.nom, b.adresse, b.telephone, *b.quantite,
                                        b.prix_vente.value_or(0)});
            r.total_filiales = util::checked_add(r.total_filiales, *b.quantite);
          }
        }
        r.hit = std::move(h);
        results.produits.push_back(std::move(r));
      }
    }
    std::vector<CustomerHit> customers;
    // Customers are also looked up when only invoices are wanted, because their invoices are
    // listed.
    if ((want_customers || want_invoices) && !ranges.empty()) {
      customers = customers_by_words(c, boutique_id, ranges, kMaxResults);
    }
    if (want_invoices) {
      // The shop's time zone, taken from a default ShopBlock when the shop has none.
      const std::string zone =
          credits::shop_block(c, boutique_id).value_or(credits::ShopBlock{}).time_zone;
      std::vector<InvoiceHit> invoices;
      if (query.facture) {
        if (auto hit = invoice_by_id(c, boutique_id, *query.facture)) invoices.push_back(*hit);
      }
      // When a number was given, only that invoice is shown under the invoice kind. Under all, the
      // matching customers' invoices follow it, without repeating it.
      if (!query.facture || query.kind == Kind::all) {
        std::vector<std::int64_t> ids;
        for (const CustomerHit& h : customers) ids.push_back(h.id);
        for (InvoiceHit& h : invoices_of_customers(c, boutique_id, ids, kMaxResults)) {
          const bool known = std::any_of(invoices.begin(), invoices.end(),
                                         [&](const InvoiceHit& o) { return o.id == h.id; });
          if (!known) invoices.push_back(std::move(h));
        }
      }
      if (invoices.size() > kMaxResults) invoices.resize(kMaxResults);
      for (InvoiceHit& h : invoices) {
        InvoiceResult r;
        const auto seconds = util::unix_seconds_of(h.date_vente);
        // The date is shown as the shop's local day. A date that cannot be parsed shows its first
        // 10 characters instead.
        r.date = seconds ? util::local_day(*seconds, zone) : h.date_vente.substr(0, 10);
        r.hit = std::move(h);
        results.factures.push_back(std::move(r));
      }
    }
    if (want_customers) {
      // Debts are added only when customers are shown; a search for invoices alone leaves the
      // customer list empty.
      add_debts(c, boutique_id, customers);
      results.clients = std::move(customers);
    }
  });
  return results;
}

}  // namespace tobaro::search
