/*
 * Inserts the built-in natures shared by all accounts from a fixed table. seed_builtin_natures
 * turns each row into a NewNature with no account, active and marked built-in, and leaves the
 * decision to insert or skip to insert_builtin_if_missing. Only the first row is passed a
 * requested id, so the table's order decides which nature gets it.
 */
#include "modules/natures/seed.hpp"

#include <array>

#include "modules/natures/repository.hpp"

namespace tobaro::natures {
namespace {

// One table row: units becomes the config's units array and unit_label its label.
struct Builtin {
  std::string_view slug;
  std::string_view name;
  std::string_view description;
  std::initializer_list<std::string_view> units;
  std::string_view unit_label;
};

// Built once on the first call and kept for the program's lifetime.
const std::array<Builtin, 8>& builtins() {
  static const std::array<Builtin, 8> list{{
      {"default", "Commerce Général", "Commerce de détail et vente générale.", {"unité"}, "Unités"},
      {"vetement",
       "Vêtements & Tissus",
       "Prêt-à-porter, pagnes et tissus vendus au mètre.",
       {"unité", "mètre"},
       "Mètres"},
      {"carburant",
       "Station-service",
       "Vente de carburant à la pompe et suivi des cuves.",
       {"litre"},
       "Litres"},
      {"alimentation",
       "Alimentation",
       "Produits alimentaires avec dates de péremption.",
       {"unité", "kg", "g", "L", "ml", "pack", "carton"},
       "Unités"},
      {"quincaillerie",
       "Quincaillerie",
       "Outillage, matériaux et articles de construction.",
       {"unité", "pièce", "kg", "mètre", "sac"},
       "Unités"},
      {"telephonie",
       "Téléphonie",
       "Téléphones et terminaux suivis par numéro IMEI.",
       {"unité"},
       "Unités"},
      {"librairie",
       "Librairie",
       "Livres, fournitures scolaires et papeterie.",
       {"unité"},
       "Unités"},
      {"accessoire",
       "Accessoires",
       "Accessoires et petits articles.",
       {"unité", "pièce"},
       "Unités"},
  }};
  return list;
}

}  // namespace

void seed_builtin_natures(db::Connection& c) {
  bool first = true;
  for (const Builtin& b : builtins()) {
    domain::Json units = domain::Json::array();
    // Copies the unit names in table order, so the first listed unit is first in config.units.
    for (std::string_view unit : b.units) units.push_back(unit);
    NewNature nature{.account_id = std::nullopt,
                     .name = std::string(b.name),
                     .slug = std::string(b.slug),
                     .description = std::string(b.description),
                     .is_active = true,
                     .config = domain::Json{{"units", units}, {"unit_label", b.unit_label}},
                     .is_builtin = true};
    // Only the first row, "default", asks for id 1; every other row takes whatever id the
    // repository assigns.
    insert_builtin_if_missing(c, nature, first ? std::optional<std::int64_t>(1) : std::nullopt);
    first = false;
  }
}

}  // namespace tobaro::natures
