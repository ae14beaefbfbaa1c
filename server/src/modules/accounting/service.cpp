/*
 * Implements the accounting service. Each method checks its input first, then runs its repository
 * calls inside one `db_.read` or `db_.write` callback, so the checks and the insert or delete of a
 * call use the same connection. Statement methods are wrapped in `summing`, which turns a 64-bit
 * overflow into a 422 refusal. `like_pattern` turns search text into the escaped lower-case
 * pattern the repository filters expect. The FEC helpers format each exported line so that no
 * field can break the ";"-separated row.
 */
#include "modules/accounting/service.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "domain/refusal.hpp"
#include "modules/ledger/posting.hpp"
#include "util/checked.hpp"

namespace tobaro::accounting {
namespace {

// The only account types `create_account` accepts.
constexpr std::array<std::string_view, 4> kTypes{"actif", "passif", "charge", "produit"};

// True for an empty text. `create_account` also checks the length, so an empty number still fails.
bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
}

// Statements add many amounts; a sum beyond 64 bits is refused, never wrapped.
template <typename Work>
auto summing(Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const util::Overflow&) {
    // The overflow is reported as a 422 refusal with a fixed message instead of a wrapped total.
    throw domain::Refusal(422, std::string(texts::kTooLarge));
  }
}

// FEC writing: days as YYYYMMDD, amounts with a decimal comma, no separator inside a field.
std::string fec_day(std::string_view day) {
  std::string out;
  for (char ch : day.substr(0, 10)) {
    if (ch != '-') out += ch;
  }
  return out;
}

// Amounts are printed as whole units followed by ",00", so 1500 gives "1500,00" and -5 gives
// "-5,00".
std::string fec_amount(std::int64_t amount) { return fmt::format("{},00", amount); }

// Semicolons become commas and CR, LF and tab become spaces, so no text can add a column or a row.
std::string fec_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (ch == ';') {
      out += ',';
    } else if (ch == '\r' || ch == '\n' || ch == '\t') {
      out += ' ';
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

// Lower-cases the text and prefixes '%', '_' and '!' with '!', so "50%_A" gives "%50!%!_a%". Only
// an empty text yields "", which the filters read as no search.
std::string like_pattern(std::string_view text) {
  std::string pattern = "%";
  for (char ch : text) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (lower == '%' || lower == '_' || lower == '!') pattern += '!';
    pattern += lower;
  }
  if (pattern == "%") return "";
  return pattern + "%";
}

std::vector<ledger::Account> AccountingService::accounts(std::int64_t boutique_id,
                                                         std::optional<int> classe,
                                                         const std::string& search) {
  const std::string pattern = like_pattern(search);
  return db_.read(
      [&](db::Connection& c) { return list_accounts(c, boutique_id, classe, pattern); });
}

ledger::Account AccountingService::create_account(std::int64_t boutique_id,
                                                  const AccountInput& input) {
  domain::Json errors = domain::Json::object();
  const auto fail = [&](const char* field, std::string text) {
    errors[field].push_back(std::move(text));
  };
  // Every field error is collected first, so one refusal lists them all. The summary message is
  // the first message of the first field in the error object.
  if (!all_digits(input.numero) || input.numero.size() < 3 || input.numero.size() > 12) {
    fail("numero", "Le numéro de compte doit comporter de 3 à 12 chiffres.");
  } else if (input.numero.front() - '0' != input.classe) {
    fail("numero", fmt::format("Un compte de la classe {} commence par le chiffre {}.",
                               input.classe, input.classe));
  }
  if (std::find(kTypes.begin(), kTypes.end(), input.type) == kTypes.end()) {
    fail("type", "Le type de compte doit être actif, passif, charge ou produit.");
  }
  if (input.sens_normal != "debit" && input.sens_normal != "credit") {
    fail("sens_normal", "Le sens normal doit être debit ou credit.");
  }
  if (!errors.empty())
    throw domain::unprocessable(errors, errors.begin()->front().get<std::string>());
  return db_.write([&](db::Connection& c) {
    // The duplicate check runs in the same write callback as the insert. It covers both reference
    // numbers and the shop's own numbers.
    if (numero_taken(c, boutique_id, input.numero)) {
      throw domain::unprocessable(
          domain::Json{{"numero", domain::Json::array({fmt::format(
                                      "Le compte {} existe déjà dans le plan.", input.numero)})}},
          fmt::format("Le compte {} existe déjà dans le plan.", input.numero));
    }
    // The new account must attach under an existing account of the same class, e.g. 5711 under
    // 571. A number with no prefix account is refused.
    const auto parent = parent_account(c, boutique_id, input.numero);
    if (!parent || parent->classe != input.classe) {
      const std::string text = fmt::format(
          "Le compte {} doit se rattacher à un compte de la classe {} du plan (ex : 571 pour "
          "la caisse).",
          input.numero, input.classe);
      throw domain::unprocessable(domain::Json{{"numero", domain::Json::array({text})}}, text);
    }
    ledger::Account account{.boutique_id = boutique_id,
                            .numero = input.numero,
                            .libelle = input.libelle,
                            .classe = input.classe,
                            .type = input.type,
                            .sens_normal = input.sens_normal,
                            .is_system = false};
    // The id is known only after the insert, so it is copied into the returned account.
    account.id = insert_shop_account(c, boutique_id, account);
    return account;
  });
}

void AccountingService::delete_account(std::int64_t boutique_id, std::int64_t id) {
  db_.write([&](db::Connection& c) {
    const auto account = find_visible_account(c, boutique_id, id);
    if (!account) throw domain::not_found(texts::kUnknownAccount);
    // Reference accounts, marked by `is_system` or by having no owning shop, can never be deleted.
    if (account->is_system || !account->boutique_id) {
      throw domain::Refusal(422, std::string(texts::kSystemAccount));
    }
    // An account with lines is kept, so posted entries never lose their account.
    if (account_has_lines(c, id)) throw domain::Refusal(422, std::string(texts::kAccountInUse));
    accounting::delete_account(c, id);
  });
}

std::vector<ledger::Journal> AccountingService::journals() {
  return db_.read([](db::Connection& c) { return list_journals(c); });
}

EntryPage AccountingService::entries(std::int64_t boutique_id, const EntryQuery& query) {
  const EntryFilter filter{.journal_id = query.journal_id,
                           .date_debut = query.period.debut,
                           .date_fin = query.period.fin,
                           .search = like_pattern(query.search)};
  return db_.read([&](db::Connection& c) {
    EntryPage page;
    page.per_page = kEntriesPerPage;
    page.current_page = query.page;
    page.total = count_entries(c, boutique_id, filter);
    // last_page is at least 1: 250 entries give 3 pages and 0 entries give 1. The offset is
    // (page-1)*100.
    page.last_page =
        std::max<std::int64_t>(1, (page.total + kEntriesPerPage - 1) / kEntriesPerPage);
    page.data =
        page_entries(c, boutique_id, filter, kEntriesPerPage, (query.page - 1) * kEntriesPerPage);
    return page;
  });
}

std::vector<ListedEntry> AccountingService::journal(std::int64_t boutique_id,
                                                    const EntryQuery& query) {
  const EntryFilter filter{.journal_id = query.journal_id,
                           .date_debut = query.period.debut,
                           .date_fin = query.period.fin,
                           .search = like_pattern(query.search)};
  auto list = db_.read([&](db::Connection& c) {
    // A huge limit fetches every matching entry. The repository returns them newest first, so the
    // list is reversed to print oldest first.
    return page_entries(c, boutique_id, filter, 1'000'000'000'000, 0);
  });
  std::reverse(list.begin(), list.end());
  return list;
}

std::pair<std::string, std::string> AccountingService::shop_heading(std::int64_t boutique_id) {
  return db_.read([&](db::Connection& c) { return accounting::shop_heading(c, boutique_id); });
}

RecordedEntry AccountingService::create_entry(const domain::AuthContext& caller,
                                              std::int64_t boutique_id, const ManualEntry& input) {
  // The entry is built outside the write. `source_type` "manuel" marks it as typed in by a user.
  ledger::Entry entry{.boutique_id = boutique_id,
                      .journal_code = input.journal_code,
                      .date_ecriture = input.date_ecriture,
                      .libelle = input.libelle,
                      .source_type = "manuel",
                      .user_id = caller.user_id};
  for (const ManualLine& line : input.lignes) {
    entry.lignes.push_back(ledger::EntryLine{.compte_id = line.compte_id,
                                             .debit = line.debit,
                                             .credit = line.credit,
                                             .libelle = line.libelle});
  }
  return db_.write([&](db::Connection& c) {
    if (input.cle) {
      // A key already recorded returns the stored entry marked as a duplicate, and nothing new is
      // posted.
      if (const auto done = entry_by_key(c, boutique_id, *input.cle)) {
        return RecordedEntry{*find_entry(c, boutique_id, *done), true};
      }
    }
    const ledger::PostedEntry posted = ledger::post_entry(c, entry);
    // The key is stored only after posting succeeded, in the same write callback.
    if (input.cle) set_entry_key(c, posted.id, *input.cle);
    return RecordedEntry{*find_entry(c, boutique_id, posted.id), false};
  });
}

GeneralLedger AccountingService::general_ledger(std::int64_t boutique_id, const Period& period,
                                                std::optional<std::int64_t> compte_id,
                                                std::optional<LinePage> page) {
  // Each statement runs through `summing`, so an overflow during the read becomes a 422 refusal.
  return summing([&] {
    return db_.read([&](db::Connection& c) {
      return accounting::general_ledger(c, boutique_id, period, compte_id, page);
    });
  });
}

TrialBalance AccountingService::trial_balance(std::int64_t boutique_id, const Period& period) {
  return summing([&] {
    return db_.read(
        [&](db::Connection& c) { return accounting::trial_balance(c, boutique_id, period); });
  });
}

IncomeStatement AccountingService::income_statement(std::int64_t boutique_id,
                                                    const Period& period) {
  return summing([&] {
    return db_.read(
        [&](db::Connection& c) { return accounting::income_statement(c, boutique_id, period); });
  });
}

BalanceSheet AccountingService::balance_sheet(std::int64_t boutique_id, const Period& period) {
  return summing([&] {
    return db_.read(
        [&](db::Connection& c) { return accounting::balance_sheet(c, boutique_id, period); });
  });
}

std::string AccountingService::export_entries(std::int64_t boutique_id, const Period& period) {
  // Open bounds become the widest possible days, so the repository always receives both dates.
  const std::string from = period.debut.empty() ? std::string("0000-01-01") : period.debut;
  const std::string to = period.fin.empty() ? std::string("9999-12-31") : period.fin;
  const auto lines =
      db_.read([&](db::Connection& c) { return export_lines(c, boutique_id, from, to); });
  // A byte-order mark, so that a spreadsheet reads the accents; CR LF line ends.
  std::string out = "\xEF\xBB\xBF";
  out +=
      "JournalCode;JournalLib;EcritureNum;EcritureDate;CompteNum;CompteLib;CompAuxNum;"
      "CompAuxLib;PieceRef;PieceDate;EcritureLib;Debit;Credit;EcritureLet;DateLet;ValidDate;"
      "Montantdevise;Idevise\r\n";
  for (const ExportLine& l : lines) {
    const std::string day = fec_day(l.date_ecriture);
    // Fills 18 columns. The piece number serves as both EcritureNum and PieceRef, the entry day as
    // both EcritureDate and PieceDate, and the creation day as ValidDate. The auxiliary, lettering
    // and currency columns stay empty.
    out += fmt::format("{};{};{};{};{};{};;;{};{};{};{};{};;;{};;\r\n", fec_text(l.journal_code),
                       fec_text(l.journal_libelle), fec_text(l.numero_piece), day,
                       fec_text(l.compte_numero), fec_text(l.compte_libelle),
                       fec_text(l.numero_piece), day, fec_text(l.libelle), fec_amount(l.debit),
                       fec_amount(l.credit), fec_day(l.created_at));
  }
  return out;
}

}  // namespace tobaro::accounting
