#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "modules/dashboards/repository.hpp"

namespace tobaro::dashboards {

struct Summary {
  std::int64_t produit_count = 0;
  std::int64_t categorie_count = 0;
  std::int64_t total_stock = 0;  // at selling price: no cost is revealed
  std::int64_t ventes_jour = 0;
  int annee_active = 0;
};

// The sales of one period of the shop's calendar, with the points of its chart.
struct PeriodFigures {
  std::int64_t nombre = 0;
  std::int64_t total = 0;
  std::vector<std::string> labels;
  std::vector<std::int64_t> montants;
  std::vector<std::int64_t> nombres;
};

// A period of the shop's calendar: a day, a month (day 0) or a year (month and day 0).
struct Period {
  int annee = 0;
  int mois = 0;
  int jour = 0;
};
// Whether the period names real days (2000..2100, a month of the year, a day of the month).
bool valid_period(const Period& p);

class DashboardService {
 public:
  using Clock = std::function<std::int64_t()>;  // Unix seconds
  explicit DashboardService(db::Database& db, Clock clock = {});

  Summary summary(std::int64_t boutique_id);
  PeriodFigures period(std::int64_t boutique_id, const Period& p);
  std::vector<RecentLine> recent(std::int64_t boutique_id);

 private:
  db::Database& db_;
  Clock clock_;
};

}  // namespace tobaro::dashboards
