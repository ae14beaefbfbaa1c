#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::shops {

// How a shop is reached and what its documents print, with the defaults a new shop takes.
struct ShopProfile {
  std::string adresse;
  std::string telephone;
  std::string email;
  std::string logo;  // a data address, or empty
  std::string format_facture = "A4";
  std::string devise = "FCFA";
  std::string couleur_principale = "#6b3afd";
  std::string couleur_secondaire = "#10b981";
  std::string description_facture = "Commerce Général & Vente au détail";
  std::string description_bordereau = "BORDEREAU COMMERCIAL";
  std::string description_recu = "REÇU DE PAIEMENT";
  std::string footer_facture = "Aucun échange ne sera accepté sans ce ticket de caisse original.";
  std::string footer_bordereau =
      "Ce document est la propriété de l'établissement jusqu'au règlement intégral.";
  std::string footer_recu = "Merci pour votre confiance. Ce reçu fait foi de paiement.";
};

struct Shop : ShopProfile {
  std::int64_t id = 0;
  std::int64_t account_id = 0;
  std::int64_t nature_id = 0;
  std::string nom;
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
  ShopProfile profile;
};

// Live (not deleted) shops of an account, by name.
std::vector<Shop> list_for_account(db::Connection& c, std::int64_t account_id);
// A live shop.
std::optional<Shop> find(db::Connection& c, std::int64_t id);
std::int64_t count_for_account(db::Connection& c, std::int64_t account_id);
// Live, open shops of the account other than `except`.
std::int64_t count_other_open(db::Connection& c, std::int64_t account_id, std::int64_t except);
std::int64_t insert(db::Connection& c, const NewShop& shop);
void update(db::Connection& c, std::int64_t id, std::int64_t nature_id, const std::string& nom,
            const ShopProfile& profile);
void set_active(db::Connection& c, std::int64_t id, bool active);
// Hides the shop from every list and closes it to its staff; its records stay.
void soft_delete(db::Connection& c, std::int64_t id);

// Credit sales of the shop on which customers still owe money.
std::int64_t count_open_credits(db::Connection& c, std::int64_t boutique_id);

// Firm sales: neither proformas nor cancelled.
struct SalesFigures {
  std::int64_t sales_count = 0;
  std::int64_t revenue = 0;  // sum of the net amounts, FCFA
};

struct ProductFigures {
  std::string nom;
  std::int64_t quantity_thousandths = 0;
  std::int64_t amount = 0;
};

SalesFigures sales_figures(db::Connection& c, std::int64_t boutique_id);
// Active, live users assigned to the shop.
std::int64_t users_count(db::Connection& c, std::int64_t boutique_id);
// The best sellers of the shop's firm sales, by quantity sold.
std::vector<ProductFigures> top_products(db::Connection& c, std::int64_t boutique_id, int limit);

}  // namespace tobaro::shops
