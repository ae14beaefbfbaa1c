#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::shops {

struct Shop {
  std::int64_t id = 0;
  std::int64_t account_id = 0;
  std::int64_t nature_id = 0;
  std::string nom;
  std::string adresse;
  std::string telephone;
  std::string email;
  std::string logo;
  std::string format_facture;
  std::string devise;
  std::string couleur_principale;
  std::string couleur_secondaire;
  std::string description_facture;
  std::string description_bordereau;
  std::string description_recu;
  std::string footer_facture;
  std::string footer_bordereau;
  std::string footer_recu;
  std::string description;
  std::optional<std::string> nif;
  std::optional<std::string> rccm;
  bool is_active = true;
  bool is_parent = false;
  std::string created_at;
  std::string updated_at;
};

struct NewShop {
  std::int64_t account_id = 0;
  std::int64_t nature_id = 0;
  std::string nom;
  bool is_parent = false;
};

// Live (not deleted) shops of an account, by name.
std::vector<Shop> list_for_account(db::Connection& c, std::int64_t account_id);
// A live shop.
std::optional<Shop> find(db::Connection& c, std::int64_t id);
std::int64_t count_for_account(db::Connection& c, std::int64_t account_id);
std::int64_t insert(db::Connection& c, const NewShop& shop);

}  // namespace tobaro::shops
