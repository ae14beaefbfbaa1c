// The words the global search indexes and looks for, and how a typed query is read: accents
// and case folded away, anything that is not a letter or a digit a separator (so no query
// language ever reaches the database), the prefixes and invoice numbers of the search box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/search/service.hpp"
#include "modules/search/words.hpp"

namespace tobaro::search {
namespace {

using Words = std::vector<std::string>;

TEST(SearchWords, FoldCaseAndAccentsAndSplitOnEverythingElse) {
  const struct {
    const char* text;
    Words words;
  } cases[] = {
      {"Café", {"cafe"}},
      {"ÉLÉPHANT", {"elephant"}},
      {"Éléphant d'Afrique", {"elephant", "d", "afrique"}},
      {"Cœur de bœuf", {"coeur", "de", "boeuf"}},
      {"Ça coûte 1 500 F", {"ca", "coute", "1", "500", "f"}},
      {"Ɓaaba Ɗiallo", {"baaba", "diallo"}},
      {"RIZ-PARFUMÉ_25kg", {"riz", "parfume", "25kg"}},
      {"' OR 1=1 --", {"or", "1", "1"}},
      {"\"a\" OR b*", {"a", "or", "b"}},
      {"NEAR(", {"near"}},
      {"%_\\", {}},
      {"   ", {}},
      {"\xff\xfe riz \xc3", {"riz"}},  // malformed bytes are separators
      {"日本 thé", {"the"}},
  };
  for (const auto& c : cases) EXPECT_EQ(search_words(c.text), c.words) << c.text;

  const Words long_word = search_words(std::string(1000, 'a'));
  ASSERT_EQ(long_word.size(), 1u);
  EXPECT_EQ(long_word[0].size(), kMaxWordLength);
}

TEST(SearchWords, PrefixUpperBoundStaysInTheWordAlphabet) {
  const struct {
    const char* prefix;
    const char* bound;
  } cases[] = {{"abc", "abd"}, {"ab9", "aba"}, {"az", "b"},  {"a0", "a1"},
               {"zz", ""},     {"9", "a"},     {"riz", "rj"}};
  for (const auto& c : cases) EXPECT_EQ(prefix_upper_bound(c.prefix), c.bound) << c.prefix;
}

TEST(SearchQuery, PrefixesFiltersAndInvoiceNumbers) {
  const struct {
    const char* q;
    const char* type;
    Kind kind;
    const char* text;
    std::optional<std::int64_t> facture;
  } cases[] = {
      {"riz", "", Kind::all, "riz", std::nullopt},
      {"#  riz", "", Kind::produits, "riz", std::nullopt},
      {"@awa", "", Kind::clients, "awa", std::nullopt},
      {"!42", "", Kind::factures, "42", 42},
      {"$ 42", "", Kind::factures, "42", 42},
      {"FAC-2025-00042", "", Kind::factures, "FAC-2025-00042", 42},
      {"fac 42", "", Kind::factures, "fac 42", 42},
      {"fac42", "factures", Kind::factures, "fac42", 42},
      {"facile", "", Kind::all, "facile", std::nullopt},
      {"42", "", Kind::all, "42", 42},
      {"awa", "clients", Kind::clients, "awa", std::nullopt},
      // The filter wins over a prefix of another kind; the prefix is still stripped.
      {"#riz", "clients", Kind::clients, "riz", std::nullopt},
      {"  ", "", Kind::all, "", std::nullopt},
      {"!0", "", Kind::factures, "0", std::nullopt},
      {"!99999999999999999999", "", Kind::factures, "99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto query = read_query(c.q, c.type);
    ASSERT_TRUE(query) << c.q;
    EXPECT_EQ(query->kind, c.kind) << c.q;
    EXPECT_EQ(query->text, c.text) << c.q;
    EXPECT_EQ(query->facture, c.facture) << c.q;
  }
  EXPECT_FALSE(read_query("riz", "fournisseurs"));

  // A query is cut at its length cap, never in the middle of a character.
  std::string long_query;
  for (int i = 0; i < 600; ++i) long_query += "é";
  const auto cut = read_query(long_query, "");
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->text.size(), 2 * kMaxQueryLength);
}

}  // namespace
}  // namespace tobaro::search
