#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "modules/customers/repository.hpp"

namespace tobaro::customers {

namespace texts {
inline constexpr std::string_view kNotFound = "Client introuvable.";
inline constexpr std::string_view kNameRequired = "Le nom du client est obligatoire";
inline constexpr std::string_view kPhoneTaken = "Un client avec ce numéro existe déjà.";
inline constexpr std::string_view kHasSales =
    "Impossible de supprimer un client ayant des achats enregistrés.";
inline constexpr std::string_view kBadEmail = "L'adresse e-mail n'est pas valide.";
inline constexpr std::string_view kBadCeiling =
    "Le plafond de crédit doit être un nombre entier de francs positif ou nul.";
}  // namespace texts

// A customer's phone as the shop's key: its digits, the country code before a local
// eight-digit number; none without digits. The sale screen links sales by the same key.
std::optional<std::string> phone_key(std::string_view telephone);

// The loyalty tier reached by `volume` (purchases of the last twelve months); empty for none.
std::string_view tier_of(std::int64_t volume, const Thresholds& t);
// Its colour; empty for none.
std::string_view tier_color(std::string_view tier);

// The figures of one customer, computed from its sales.
struct CustomerFigures {
  std::int64_t total_achats = 0;
  std::int64_t nb_achats = 0;
  std::int64_t total_dette = 0;
  bool has_overdue = false;
  std::int64_t max_days_overdue = 0;
  std::int64_t points_fidelite = 0;
  std::string tier;
  std::int64_t volume_paye = 0;  // sales settled in full
  std::int64_t nb_payes = 0;
  std::int64_t volume_12_mois = 0;
  std::int64_t paye = 0;  // everything paid so far: cash sales, advances, installments
};

// Adds one sale to `f`. `today` and `year_ago` are day counts of the shop's calendar.
void add_sale(CustomerFigures& f, const SaleFact& sale, std::int64_t sale_day, std::int64_t today);
// Points and tier, once every sale is in.
void finish(CustomerFigures& f, const Thresholds& t);

struct Customer {
  CustomerRow row;
  CustomerFigures figures;
};

struct Aging {
  std::int64_t current = 0;
  std::int64_t days30_60 = 0;
  std::int64_t over60 = 0;
};

struct Profile {
  Customer client;
  std::int64_t panier_moyen = 0;
  Aging aging;
  std::vector<SaleFact> ventes;
  std::vector<PaymentFact> paiements;
  std::optional<std::string> whatsapp_link;
  std::optional<std::string> whatsapp_message;
};

struct RankEntry {
  std::int64_t rank = 0;
  Customer client;
};

struct CustomerForm {
  CustomerFields fields;
  // Which fields the body carried: an update leaves the others as they are.
  bool has_telephone = false, has_email = false, has_adresse = false, has_plafond = false,
       has_nif = false, has_rccm = false, has_notes = false;
  std::optional<std::string> cle_idempotence;
};

struct Created {
  Customer client;
  bool duplicate = false;
};

class CustomerService {
 public:
  using Clock = std::function<std::int64_t()>;  // Unix seconds
  explicit CustomerService(db::Database& db, Clock clock = {});

  std::vector<Customer> list(std::int64_t boutique_id);
  Profile profile(std::int64_t boutique_id, std::int64_t id);
  std::vector<RankEntry> loyal(std::int64_t boutique_id);
  Created create(std::int64_t boutique_id, const CustomerForm& form);
  Customer update(std::int64_t boutique_id, std::int64_t id, const CustomerForm& form);
  void remove(std::int64_t boutique_id, std::int64_t id);

 private:
  Customer one(db::Connection& c, std::int64_t boutique_id, std::int64_t id);
  db::Database& db_;
  Clock clock_;
};

}  // namespace tobaro::customers
