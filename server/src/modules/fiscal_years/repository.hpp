#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::fiscal_years {

struct FiscalYear {
  std::int64_t id = 0;
  std::int64_t boutique_id = 0;
  int annee = 0;
  bool is_active = true;
  std::string created_at;
};

// The shop's years, latest first.
std::vector<FiscalYear> list_for_shop(db::Connection& c, std::int64_t boutique_id);
std::optional<FiscalYear> find_for_shop(db::Connection& c, std::int64_t boutique_id,
                                        std::int64_t id);
std::optional<FiscalYear> find_by_year(db::Connection& c, std::int64_t boutique_id, int annee);
std::int64_t insert(db::Connection& c, std::int64_t boutique_id, int annee, bool is_active);
void set_active(db::Connection& c, std::int64_t id, bool is_active);
void remove(db::Connection& c, std::int64_t id);
// Whether anything of the shop is dated in that year. Each module that dates records adds
// its table here.
bool has_operations(db::Connection& c, std::int64_t boutique_id, int annee);

}  // namespace tobaro::fiscal_years
