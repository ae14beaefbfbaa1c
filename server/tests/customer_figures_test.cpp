// The customer file's own rules, piece by piece: the phone key that makes one customer of
// however the number was typed, and the loyalty tiers on their thresholds.
#include <gtest/gtest.h>

#include "modules/customers/service.hpp"

namespace tobaro::customers {
namespace {

TEST(CustomerPhone, KeyIsTheDigitsWithTheCountryCodeBeforeALocalNumber) {
  const struct {
    const char* typed;
    std::optional<std::string> key;
  } cases[] = {
      {"70 12 34 56", "22370123456"},
      {"70123456", "22370123456"},
      {"+223 70 12 34 56", "22370123456"},
      {"223-70-12-34-56", "22370123456"},
      {"(00223) 70 12 34 56", "0022370123456"},
      {"701234567", "701234567"},  // nine digits: not a local number, kept as typed
      {"7012345", "7012345"},      // seven digits: the same
      {"+225 07 08 09 10 11", "2250708091011"},
      {"", std::nullopt},
      {"pas de numéro", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(phone_key(c.typed), c.key) << c.typed;
}

TEST(CustomerLoyalty, TiersOnTheirThresholds) {
  const Thresholds defaults;
  const struct {
    std::int64_t volume;
    const char* tier;
  } cases[] = {
      {0, ""},
      {99'999, ""},
      {100'000, "Bronze"},
      {499'999, "Bronze"},
      {500'000, "Argent"},
      {1'999'999, "Argent"},
      {2'000'000, "VIP Or"},
      {4'999'999, "VIP Or"},
      {5'000'000, "VIP Platine"},
      {INT64_MAX, "VIP Platine"},
  };
  for (const auto& c : cases) EXPECT_EQ(tier_of(c.volume, defaults), c.tier) << c.volume;

  const Thresholds shop{.bronze = 10, .argent = 20, .vip_or = 30, .platine = 40};
  EXPECT_EQ(tier_of(9, shop), "");
  EXPECT_EQ(tier_of(20, shop), "Argent");
  EXPECT_EQ(tier_of(40, shop), "VIP Platine");
  EXPECT_EQ(tier_color("VIP Or"), "#f59e0b");
  EXPECT_EQ(tier_color(""), "");
}

TEST(CustomerLoyalty, PointsCountWhatWasPaidAndTheTierTheLastTwelveMonths) {
  const std::int64_t today = 20'000;
  CustomerFigures f;
  // A cash sale of a year and a day ago: paid, but out of the tier's window.
  add_sale(f, SaleFact{.type_paiement = "contant", .statut = "payee", .montant_total = 150'000},
           today - 365, today);
  // A credit sale of today, 40 000 still owed, due yesterday.
  add_sale(f,
           SaleFact{.type_paiement = "credit",
                    .statut = "credit",
                    .montant_total = 99'999,
                    .montant_restant = 40'000,
                    .date_echeance = "2024-10-03"},
           today, today);
  finish(f, Thresholds{});
  EXPECT_EQ(f.total_achats, 249'999);
  EXPECT_EQ(f.nb_achats, 2);
  EXPECT_EQ(f.total_dette, 40'000);
  EXPECT_EQ(f.points_fidelite, 209);  // (150 000 + 59 999) / 1 000
  EXPECT_EQ(f.volume_12_mois, 99'999);
  EXPECT_EQ(f.tier, "");
  EXPECT_EQ(f.volume_paye, 150'000);
  EXPECT_TRUE(f.has_overdue);
  EXPECT_EQ(f.max_days_overdue, 1);
}

}  // namespace
}  // namespace tobaro::customers
