/*
 * Builds the dashboard figures on the shop's calendar. Periods are day counts, turned into UTC
 * bounds with start_of for the sales query. Each returned instant is moved back to local time and
 * bucketed into the chart's points. valid_period guards the date arithmetic, which assumes real
 * dates.
 */
#include "modules/dashboards/service.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "util/checked.hpp"
#include "util/decimal.hpp"
#include "util/time.hpp"
#include "util/zone_time.hpp"

namespace tobaro::dashboards {
namespace {

using util::checked_add;

// Gregorian calendar, where 2000 is a leap year and 2100 is not. `mois` must be 1 to 12, because
// it indexes the table.
int days_in_month(int annee, int mois) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
  return mois == 2 && leap ? 29 : kDays[mois - 1];
}

std::int64_t day_count(int annee, int mois, int jour) {
  // The result is dereferenced without a check, so only dates that valid_period accepts may be
  // passed.
  return *util::days_of_day(fmt::format("{:04d}-{:02d}-{:02d}", annee, mois, jour));
}

// The UTC instant at which the shop's day `days` begins.
std::string start_of(std::int64_t days, std::string_view zone) {
  // The offset is taken at the UTC instant that equals local midnight numerically. With day 19000
  // and a +3600 zone, midnight is 1641600000 and the start is 1641596400.
  const std::int64_t midnight = days * 86400;
  const std::int64_t offset = util::zone_offset(zone, midnight).value_or(0);
  return util::utc_instant(midnight - offset);
}

// The shop's local time of a stored instant, in seconds since 1970 on the shop's clock.
std::optional<std::int64_t> local_seconds(std::string_view instant, std::string_view zone) {
  const auto at = util::unix_seconds_of(instant);
  if (!at) return std::nullopt;
  return *at + util::zone_offset(zone, *at).value_or(0);
}

constexpr const char* kMonths[] = {"Jan",  "Fév",  "Mar", "Avr", "Mai", "Juin",
                                   "Juil", "Août", "Sep", "Oct", "Nov", "Déc"};

}  // namespace

// Years 2000 to 2100. Month 0 means the whole year and needs day 0, and day 0 means the whole
// month.
bool valid_period(const Period& p) {
  if (p.annee < 2000 || p.annee > 2100) return false;
  if (p.mois == 0) return p.jour == 0;
  if (p.mois < 1 || p.mois > 12) return false;
  return p.jour == 0 || (p.jour >= 1 && p.jour <= days_in_month(p.annee, p.mois));
}

DashboardService::DashboardService(db::Database& db, Clock clock)
    : db_(db), clock_(clock ? std::move(clock) : Clock(&util::unix_now)) {}

Summary DashboardService::summary(std::int64_t boutique_id) {
  const std::int64_t now = clock_();
  return db_.read([&](db::Connection& c) {
    const ShopFacts facts = shop_facts(c, boutique_id);
    Summary s;
    s.produit_count = facts.produit_count;
    s.categorie_count = facts.categorie_count;
    // Σ quantity × price in thousandths of a franc, rounded once at the end.
    util::Int128 value = 0;
    scan_stock(c, boutique_id, [&](std::int64_t quantite, std::int64_t prix) {
      value += static_cast<util::Int128>(quantite) * prix;
    });
    s.total_stock = util::divide_rounded(value, util::kThousandth);
    const std::int64_t today = *util::days_of_day(util::local_day(now, facts.time_zone));
    // Today's sales run from the start of today, included, to the start of tomorrow, excluded,
    // both on the shop's clock.
    scan_sales(c, boutique_id, start_of(today, facts.time_zone),
               start_of(today + 1, facts.time_zone), [&](std::string_view, std::int64_t montant) {
                 s.ventes_jour = checked_add(s.ventes_jour, montant);
               });
    const std::string day = util::local_day(now, facts.time_zone);
    // Without an active sales year, the current local year is used.
    s.annee_active = facts.annee_active.value_or(std::stoi(day.substr(0, 4)));
    return s;
  });
}

PeriodFigures DashboardService::period(std::int64_t boutique_id, const Period& p) {
  return db_.read([&](db::Connection& c) {
    const std::string zone = shop_facts(c, boutique_id).time_zone;
    PeriodFigures f;
    std::int64_t first = 0, last = 0;  // day counts, `last` excluded
    // A day has 7 points (08:00 to 20:00), a month has one point per day, and a year has 12
    // months.
    if (p.jour != 0) {
      first = day_count(p.annee, p.mois, p.jour);
      last = first + 1;
      for (int h = 8; h <= 20; h += 2) f.labels.push_back(fmt::format("{:02d}:00", h));
    } else if (p.mois != 0) {
      first = day_count(p.annee, p.mois, 1);
      const int n = days_in_month(p.annee, p.mois);
      last = first + n;
      for (int d = 1; d <= n; ++d) f.labels.push_back(fmt::format("J{}", d));
    } else {
      first = day_count(p.annee, 1, 1);
      last = day_count(p.annee + 1, 1, 1);
      for (const char* m : kMonths) f.labels.emplace_back(m);
    }
    f.montants.assign(f.labels.size(), 0);
    f.nombres.assign(f.labels.size(), 0);
    scan_sales(
        c, boutique_id, start_of(first, zone), start_of(last, zone),
        [&](std::string_view instant, std::int64_t montant) {
          const auto local = local_seconds(instant, zone);
          // A sale whose instant cannot be parsed is left out of every total, including the count.
          if (!local) return;
          std::size_t point = 0;
          if (p.jour != 0) {
            // Two-hour points from 08:00; earlier sales in the first, later in the last.
            const std::int64_t hour = ((*local % 86400) + 86400) % 86400 / 3600;
            const std::int64_t k = (hour - 8) / 2;
            point = static_cast<std::size_t>(std::clamp<std::int64_t>(hour < 8 ? 0 : k, 0, 6));
          } else if (p.mois != 0) {
            // The local day is floored, then clamped into the month, so a stray edge instant lands
            // on the first or last day.
            const std::int64_t day = (*local >= 0 ? *local : *local - 86399) / 86400;
            point = static_cast<std::size_t>(std::clamp<std::int64_t>(
                day - first, 0, static_cast<std::int64_t>(f.labels.size()) - 1));
          } else {
            const std::string day =
                util::day_of_days((*local >= 0 ? *local : *local - 86399) / 86400);
            // The month is read from the local date string "YYYY-MM-DD", then clamped to 0 to 11.
            point = static_cast<std::size_t>(std::clamp(std::stoi(day.substr(5, 2)) - 1, 0, 11));
          }
          f.nombre += 1;
          f.total = checked_add(f.total, montant);
          f.nombres[point] += 1;
          f.montants[point] = checked_add(f.montants[point], montant);
        });
    return f;
  });
}

// The twenty most recent sale lines. A large sale can fill all of them.
std::vector<RecentLine> DashboardService::recent(std::int64_t boutique_id) {
  return db_.read([&](db::Connection& c) { return recent_lines(c, boutique_id, 20); });
}

}  // namespace tobaro::dashboards
