#include "modules/shops/repository.hpp"

#include <fmt/format.h>

namespace tobaro::shops {
namespace {

constexpr std::string_view kColumns =
    "id, account_id, nature_id, nom, adresse, telephone, email, logo, format_facture, devise, "
    "couleur_principale, couleur_secondaire, description_facture, description_bordereau, "
    "description_recu, footer_facture, footer_bordereau, footer_recu, description, nif, rccm, "
    "is_active, is_parent, created_at, updated_at";

Shop read_row(const db::Statement& s) {
  Shop shop;
  int i = 0;
  shop.id = s.int64(i++);
  shop.account_id = s.int64(i++);
  shop.nature_id = s.int64(i++);
  for (std::string* field :
       {&shop.nom, &shop.adresse, &shop.telephone, &shop.email, &shop.logo, &shop.format_facture,
        &shop.devise, &shop.couleur_principale, &shop.couleur_secondaire, &shop.description_facture,
        &shop.description_bordereau, &shop.description_recu, &shop.footer_facture,
        &shop.footer_bordereau, &shop.footer_recu, &shop.description}) {
    *field = s.text(i++);
  }
  shop.nif = s.optional_text(i++);
  shop.rccm = s.optional_text(i++);
  shop.is_active = s.int64(i++) != 0;
  shop.is_parent = s.int64(i++) != 0;
  shop.created_at = s.text(i++);
  shop.updated_at = s.text(i++);
  return shop;
}

}  // namespace

std::vector<Shop> list_for_account(db::Connection& c, std::int64_t account_id) {
  auto s =
      c.prepare(fmt::format("SELECT {} FROM boutiques WHERE account_id = ?1 AND deleted_at IS NULL "
                            "ORDER BY nom COLLATE NOCASE, id",
                            kColumns));
  s.bind(1, account_id);
  std::vector<Shop> list;
  while (s.step()) list.push_back(read_row(s));
  return list;
}

std::optional<Shop> find(db::Connection& c, std::int64_t id) {
  auto s = c.prepare(
      fmt::format("SELECT {} FROM boutiques WHERE id = ?1 AND deleted_at IS NULL", kColumns));
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return read_row(s);
}

std::int64_t count_for_account(db::Connection& c, std::int64_t account_id) {
  auto s = c.prepare("SELECT COUNT(*) FROM boutiques WHERE account_id = ?1 AND deleted_at IS NULL");
  s.bind(1, account_id);
  s.step();
  return s.int64(0);
}

std::int64_t insert(db::Connection& c, const NewShop& shop) {
  auto s = c.prepare(
      "INSERT INTO boutiques (account_id, nature_id, nom, is_parent) VALUES (?1, ?2, ?3, ?4)");
  s.bind(1, shop.account_id).bind(2, shop.nature_id).bind(3, shop.nom);
  s.bind(4, shop.is_parent ? 1 : 0);
  s.run();
  return c.last_insert_rowid();
}

}  // namespace tobaro::shops
