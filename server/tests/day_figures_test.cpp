// The figures of a shop's day from its rows, and the bounds of a local day.
#include <gtest/gtest.h>

#include "modules/cash/day_state.hpp"
#include "modules/closings/figures.hpp"
#include "modules/closings/service.hpp"
#include "util/checked.hpp"

namespace tobaro::closings {
namespace {

TEST(DayFiguresTest, ExpectedCashFollowsFloatTakingsInstallmentsAndCashExpenses) {
  // Float 20 000, cash sales 150 000, installments 10 000, cash expenses 5 000: 175 000.
  DayRows rows;
  rows.ventes.push_back(
      DaySale{.montant_total = 150000, .type_paiement = "contant", .moyen_paiement = "especes"});
  rows.versements.push_back(ModeAmount{"Espèces", 10000});
  rows.depenses.push_back(ModeAmount{"especes", 5000});
  rows.depenses.push_back(ModeAmount{"wave", 7000});
  const DayFigures f = compute_figures(rows, 20000);
  EXPECT_EQ(f.solde_theorique(), 175000);
  EXPECT_EQ(f.total_depenses, 12000);
  EXPECT_EQ(f.benefice_net, 150000 - 12000);
}

TEST(DayFiguresTest, ACancelledSaleBroughtItsMoneyInButCountsInNoTurnover) {
  DayRows rows;
  // Cancelled the same day: 9 000 in, 9 000 refunded by the movement; no sale, no turnover.
  rows.ventes.push_back(DaySale{.montant_total = 9000,
                                .net_initial = 9000,
                                .type_paiement = "contant",
                                .moyen_paiement = "especes",
                                .annulee = true});
  rows.remboursements.push_back(ModeAmount{"especes", -9000});
  // A credit sale cancelled: its advance came in, nothing is owed.
  rows.ventes.push_back(DaySale{.montant_total = 4000,
                                .type_paiement = "credit",
                                .moyen_paiement = "credit",
                                .montant_avance = 1000,
                                .annulee = true});
  const DayFigures f = compute_figures(rows, 0);
  EXPECT_EQ(f.encaissements_especes, 1000);
  EXPECT_EQ(f.ventes_net, 0);
  EXPECT_EQ(f.nombre_ventes, 0);
  EXPECT_EQ(f.ventes_credit, 0);
}

TEST(DayFiguresTest, CountedCashIsTheSumOfTheDenominations) {
  std::map<std::string, std::int64_t, std::less<>> counts{
      {"10000", 17}, {"5000", 1}, {"500", 1}, {"coin_500", 2}, {"coin_25", 3}};
  EXPECT_EQ(counted_cash(counts), 175000 + 500 + 1000 + 75);
  counts["10000"] = std::numeric_limits<std::int64_t>::max() / 2;
  EXPECT_THROW(counted_cash(counts), util::Overflow);
}

TEST(DayFiguresTest, LocalDayBoundsFollowTheShopsZone) {
  struct Case {
    const char* zone;
    const char* day;
    const char* start;
    const char* end;
  };
  const Case cases[] = {
      {"UTC", "2026-03-10", "2026-03-10T00:00:00.000Z", "2026-03-11T00:00:00.000Z"},
      {"Africa/Lagos", "2026-03-10", "2026-03-09T23:00:00.000Z", "2026-03-10T23:00:00.000Z"},
      {"Africa/Abidjan", "2026-12-31", "2026-12-31T00:00:00.000Z", "2027-01-01T00:00:00.000Z"},
      // A zone with a summer offset: the day of the change is 23 hours long.
      {"Europe/Paris", "2026-03-29", "2026-03-28T23:00:00.000Z", "2026-03-29T22:00:00.000Z"},
      {"Nowhere/Unknown", "2026-03-10", "2026-03-10T00:00:00.000Z", "2026-03-11T00:00:00.000Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const cash::DayBounds b = cash::day_bounds(c.day, c.zone);
    EXPECT_EQ(b.start, c.start);
    EXPECT_EQ(b.end, c.end);
  }
  // 23:30 in Lagos on 10 March is 22:30 universal time: inside that day.
  const cash::DayBounds lagos = cash::day_bounds("2026-03-10", "Africa/Lagos");
  EXPECT_TRUE(std::string("2026-03-10T22:30:00.000Z") >= lagos.start &&
              std::string("2026-03-10T22:30:00.000Z") < lagos.end);
}

}  // namespace
}  // namespace tobaro::closings
