#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace tobaro::ledger {

struct Account {
  std::int64_t id = 0;
  std::optional<std::int64_t> boutique_id;  // none: the reference chart
  std::string numero;
  std::string libelle;
  int classe = 0;
  std::string type;         // actif, passif, charge, produit
  std::string sens_normal;  // debit, credit
  bool is_system = false;
};

struct Journal {
  std::int64_t id = 0;
  std::string code;
  std::string libelle;
};

struct StoredLine {
  std::int64_t compte_id = 0;
  std::string libelle;
  std::int64_t debit = 0;
  std::int64_t credit = 0;
};

struct StoredEntry {
  std::int64_t boutique_id = 0;
  std::int64_t journal_id = 0;
  std::string numero_piece;
  std::string libelle;
  std::string date_ecriture;
  std::optional<std::string> source_type;
  std::optional<std::int64_t> source_id;
  std::optional<std::int64_t> user_id;
};

std::optional<Account> find_account(db::Connection& c, std::int64_t id);
// The shop's own account with that number, else the reference one.
std::optional<Account> find_account_by_numero(db::Connection& c, std::int64_t boutique_id,
                                              std::string_view numero);
std::optional<Journal> find_journal(db::Connection& c, std::string_view code);

// Next voucher number of a shop's journal for a year: 1, 2, ... Taken inside the posting
// transaction, so a rolled-back entry gives its number back.
std::int64_t next_piece(db::Connection& c, std::int64_t boutique_id, std::int64_t journal_id,
                        int annee);

std::int64_t insert_entry(db::Connection& c, const StoredEntry& entry);
void insert_line(db::Connection& c, std::int64_t entry_id, const StoredLine& line);

// Reference data, inserted only when missing.
void insert_reference_account_if_missing(db::Connection& c, const Account& account);
void insert_journal_if_missing(db::Connection& c, std::string_view code, std::string_view libelle);

}  // namespace tobaro::ledger
