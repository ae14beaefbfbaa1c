/*
 * Keeps the recherche_mots table of search words in step with products and customers. Each
 * indexing call reads one record, builds its word list, and replaces every word the record had
 * with the new set. Every row also carries the sort key of the record's name. reindex_shop clears
 * a whole shop, indexes its live products and all its customers again, and then stamps the shop
 * with kIndexVersion.
 */
#include "modules/search/index.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "modules/search/words.hpp"

namespace tobaro::search {
namespace {

void replace_words(db::Connection& c, std::int64_t boutique_id, const char* genre,
                   std::int64_t cible_id, std::string_view tri, std::vector<std::string> words) {
  {
    // The old words go first, so a renamed record keeps none of its former words, and an empty
    // list leaves the record with no words at all.
    auto s = c.cached("DELETE FROM recherche_mots WHERE genre = ?1 AND cible_id = ?2");
    s->bind(1, genre).bind(2, cible_id);
    s->run();
  }
  // Sorting and then unique drops duplicates, such as a name and a reference that yield the same
  // word, so each word is written once per record.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  auto s = c.cached(
      "INSERT INTO recherche_mots (boutique_id, genre, cible_id, mot, tri) "
      "VALUES (?1, ?2, ?3, ?4, ?5)");
  for (const std::string& mot : words) {
    s->bind(1, boutique_id).bind(2, genre).bind(3, cible_id).bind(4, mot).bind(5, tri);
    s->run();
    // The cached statement is reset after each row so that it can be bound again for the next
    // word.
    s->reset();
  }
}

void add_words(std::vector<std::string>& into, std::string_view text) {
  for (std::string& w : search_words(text)) into.push_back(std::move(w));
}

// Phone numbers are found by any run of their digits from the start, however they were typed
// ("70 12 34 56", "223 70123456"): the digits joined make one word, and the number with and
// without the country code others.
void add_phone(std::vector<std::string>& into, std::string_view telephone) {
  std::string digits;
  for (const char ch : telephone) {
    if (ch >= '0' && ch <= '9') digits += ch;
  }
  if (digits.empty()) return;
  // The digit string is cut to kMaxWordLength before it is stored, together with the country-code
  // variants built from it.
  if (digits.size() > kMaxWordLength) digits.resize(kMaxWordLength);
  into.push_back(digits);
  // An 8-digit "70123456" also gets "22370123456", and an 11-digit "22370123456" also gets
  // "70123456", so typing either form finds the customer.
  if (digits.size() == 8) into.push_back("223" + digits);
  if (digits.size() == 11 && digits.starts_with("223")) into.push_back(digits.substr(3));
  // The typed text is also split by search_words, so its separate groups become words too.
  add_words(into, telephone);
}

}  // namespace

void index_product(db::Connection& c, std::int64_t produit_id) {
  auto s = c.cached(
      "SELECT boutique_id, nom, reference, COALESCE(code_barre, ''), "
      "CASE WHEN deleted_at IS NULL THEN 1 ELSE 0 END FROM produits WHERE id = ?1");
  s->bind(1, produit_id);
  // A product that no longer exists returns here, and its words are left untouched.
  if (!s->step()) return;
  const std::int64_t boutique_id = s->int64(0);
  std::vector<std::string> words;
  // A product in the trash gets an empty list, which replace_words turns into removing all of its
  // words.
  if (s->int64(4) == 1) {
    add_words(words, s->text_view(1));
    add_words(words, s->text_view(2));
    add_words(words, s->text_view(3));
  }
  const std::string tri = sort_key(s->text_view(1));
  // The text views point into the statement's current row, so the words and the sort key are
  // copied out before the reset.
  s->reset();
  replace_words(c, boutique_id, "p", produit_id, tri, std::move(words));
}

void index_customer(db::Connection& c, std::int64_t client_id) {
  auto s = c.cached(
      "SELECT boutique_id, nom, COALESCE(telephone, ''), COALESCE(adresse, '') "
      "FROM clients WHERE id = ?1");
  s->bind(1, client_id);
  // A customer that is gone has its words deleted directly.
  if (!s->step()) {
    s->reset();
    auto d = c.cached("DELETE FROM recherche_mots WHERE genre = 'c' AND cible_id = ?1");
    d->bind(1, client_id);
    d->run();
    return;
  }
  const std::int64_t boutique_id = s->int64(0);
  std::vector<std::string> words;
  add_words(words, s->text_view(1));
  add_phone(words, s->text_view(2));
  add_words(words, s->text_view(3));
  const std::string tri = sort_key(s->text_view(1));
  s->reset();
  replace_words(c, boutique_id, "c", client_id, tri, std::move(words));
}

void reindex_shop(db::Connection& c, std::int64_t boutique_id) {
  {
    // One delete clears every word of the shop, including the words of trashed products, which the
    // loop below does not visit.
    auto d = c.prepare("DELETE FROM recherche_mots WHERE boutique_id = ?1");
    d.bind(1, boutique_id);
    d.run();
  }
  // The ids are collected and the query is closed before any indexing starts, because each index
  // call runs its own statements on the same connection.
  std::vector<std::int64_t> ids;
  {
    auto s = c.prepare("SELECT id FROM produits WHERE boutique_id = ?1 AND deleted_at IS NULL");
    s.bind(1, boutique_id);
    while (s.step()) ids.push_back(s.int64(0));
  }
  for (const std::int64_t id : ids) index_product(c, id);
  ids.clear();
  {
    auto s = c.prepare("SELECT id FROM clients WHERE boutique_id = ?1");
    s.bind(1, boutique_id);
    while (s.step()) ids.push_back(s.int64(0));
  }
  for (const std::int64_t id : ids) index_customer(c, id);
  // The version is stamped only after both passes, and the search service compares it with
  // kIndexVersion.
  auto u = c.prepare("UPDATE boutiques SET recherche_version = ?2 WHERE id = ?1");
  u.bind(1, boutique_id).bind(2, kIndexVersion);
  u.run();
}

}  // namespace tobaro::search
