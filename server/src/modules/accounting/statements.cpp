/*
 * Builds four accounting reports for one shop from per-account sums and ledger lines read through
 * the repository: a general ledger, a trial balance, an income statement and a balance sheet. Each
 * report first fixes a Window. Its `to` is the last day counted, its `from` is where the books
 * start, and its `split` is the day the opening part of each sum ends. The ledger and the trial
 * balance split at the period's first day. The income statement reads only the period's movements,
 * and the balance sheet reads every balance since the books' start. Every amount goes through
 * checked_add and checked_sub.
 */
#include "modules/accounting/statements.hpp"

#include <algorithm>
#include <unordered_map>

#include "modules/accounting/repository.hpp"
#include "util/checked.hpp"

namespace tobaro::accounting {
namespace {

using util::checked_add;
using util::checked_sub;

// These bounds are used when a period leaves a side open. Days compare as "YYYY-MM-DD" text, so
// the origin sorts before every real day and the no-end day after it.
constexpr std::string_view kOrigin = "0000-01-01";
constexpr std::string_view kNoEnd = "9999-12-31";
// This is the line limit used when the ledger is not paged; it is large enough that the query
// returns every movement.
constexpr std::int64_t kEveryLine = 1'000'000'000'000;

// An empty end day means the books have no end, so the window runs up to kNoEnd.
std::string last_day(const Period& p) { return p.fin.empty() ? std::string(kNoEnd) : p.fin; }

// The books of a shop run from the day after its last carried-forward year: the balances of
// the years before it were brought in by that year's opening entry, and counting both would
// count them twice. With no closed year, from the origin.
std::string books_start(db::Connection& c, std::int64_t boutique_id, const std::string& to) {
  const std::string opening = books_opening(c, boutique_id, to);
  return opening.empty() ? std::string(kOrigin) : opening;
}

// The split is the period's first day, moved up to the books' start when the period begins
// earlier. An empty debut gives kOrigin, and max then returns `from`.
Window period_window(db::Connection& c, std::int64_t boutique_id, const Period& p) {
  Window w;
  w.to = last_day(p);
  w.from = books_start(c, boutique_id, w.to);
  w.split = std::max(w.from, p.debut.empty() ? std::string(kOrigin) : p.debut);
  return w;
}

// Gives the closing balance as debit minus credit, opening included; a positive value is a debit
// balance and a negative one a credit balance. For example, an opening debit of 100, a debit of 50
// and a credit of 30 give 120.
std::int64_t balance_of(const AccountSums& s) {
  return checked_sub(checked_add(s.open_debit, s.debit), checked_add(s.open_credit, s.credit));
}

bool starts(const std::string& numero, std::string_view prefix) {
  return numero.starts_with(prefix);
}

// Products are every class 7 account and the class 8 accounts whose type is "produit"; the income
// statement treats every other account it reads as a charge.
bool is_product(const AccountSums& s) {
  return s.classe == 7 || (s.classe == 8 && s.type == "produit");
}

}  // namespace

GeneralLedger general_ledger(db::Connection& c, std::int64_t boutique_id, const Period& period,
                             std::optional<std::int64_t> compte_id, std::optional<LinePage> page) {
  const Window w = period_window(c, boutique_id, period);
  GeneralLedger ledger;
  std::unordered_map<std::int64_t, std::size_t> index;
  // An account with an opening balance but no movement in the period gets no entry, and any line
  // returned for it is dropped further down.
  for (const AccountSums& s : account_sums(c, boutique_id, w, compte_id)) {
    if (s.debit == 0 && s.credit == 0) continue;  // no movement in the period
    const std::int64_t opening = checked_sub(s.open_debit, s.open_credit);
    // The index maps each account to its position in comptes, so each returned line finds its
    // account without a search.
    index[s.compte_id] = ledger.comptes.size();
    ledger.comptes.push_back(
        LedgerAccount{.compte_id = s.compte_id,
                      .numero = s.numero,
                      .libelle = s.libelle,
                      .solde_initial = opening,
                      .total_debit = s.debit,
                      .total_credit = s.credit,
                      .solde_final = checked_sub(checked_add(opening, s.debit), s.credit)});
  }
  std::int64_t limit = kEveryLine;
  std::int64_t offset = 0;
  // When paged, total_lines counts every matching movement while the query returns a single page.
  // For example, page 3 at 50 per page skips 100 lines and takes the next 50.
  if (page) {
    ledger.total_lines = count_ledger_lines(c, boutique_id, w, compte_id);
    limit = page->per_page;
    offset = (page->page - 1) * page->per_page;
  }
  // Unpaged, every account starts flagged as kept. Paged, an account is kept only once one of its
  // lines lands on this page.
  std::vector<bool> on_page(ledger.comptes.size(), !page.has_value());
  std::int64_t lines = 0;
  // The running balance of a movement is the opening balance plus the line's cumul. With an
  // opening of 200 and a cumul of −30, that movement shows 170.
  for (const LedgerLine& line : ledger_lines(c, boutique_id, w, compte_id, limit, offset)) {
    const auto it = index.find(line.compte_id);
    // Lines belonging to accounts skipped above have no index entry and are dropped.
    if (it == index.end()) continue;
    LedgerAccount& account = ledger.comptes[it->second];
    on_page[it->second] = true;
    account.mouvements.push_back(
        LedgerMovement{.date = line.date,
                       .numero_piece = line.numero_piece,
                       .journal = line.journal,
                       .libelle = line.libelle,
                       .debit = line.debit,
                       .credit = line.credit,
                       .solde_progressif = checked_add(account.solde_initial, line.cumul)});
    ++lines;
  }
  // Unpaged, the total is the number of movements actually attached to accounts.
  if (!page) ledger.total_lines = lines;
  if (page) {
    // Rebuilds comptes from the accounts that kept a line on this page, in their original order.
    std::vector<LedgerAccount> kept;
    for (std::size_t i = 0; i < ledger.comptes.size(); ++i) {
      if (on_page[i]) kept.push_back(std::move(ledger.comptes[i]));
    }
    ledger.comptes = std::move(kept);
  }
  return ledger;
}

// Lists every account the sums return, with no movement filter. Each opening and closing balance
// goes to the debit or the credit column by its sign: an opening of −40 shows 40 in
// report_crediteur and 0 in report_debiteur.
TrialBalance trial_balance(db::Connection& c, std::int64_t boutique_id, const Period& period) {
  const Window w = period_window(c, boutique_id, period);
  TrialBalance t;
  for (const AccountSums& s : account_sums(c, boutique_id, w)) {
    const std::int64_t opening = checked_sub(s.open_debit, s.open_credit);
    const std::int64_t closing = balance_of(s);
    TrialRow row{.numero = s.numero,
                 .libelle = s.libelle,
                 .classe = s.classe,
                 .report_debiteur = opening > 0 ? opening : 0,
                 .report_crediteur = opening < 0 ? -opening : 0,
                 .total_debit = s.debit,
                 .total_credit = s.credit,
                 .solde_debiteur = closing > 0 ? closing : 0,
                 .solde_crediteur = closing < 0 ? -closing : 0};
    t.total_report_debiteur = checked_add(t.total_report_debiteur, row.report_debiteur);
    t.total_report_crediteur = checked_add(t.total_report_crediteur, row.report_crediteur);
    t.total_debit = checked_add(t.total_debit, row.total_debit);
    t.total_credit = checked_add(t.total_credit, row.total_credit);
    t.total_solde_debiteur = checked_add(t.total_solde_debiteur, row.solde_debiteur);
    t.total_solde_crediteur = checked_add(t.total_solde_crediteur, row.solde_crediteur);
    t.comptes.push_back(std::move(row));
  }
  // The balance counts as balanced only when all three pairs of column totals agree: openings,
  // movements and closing balances.
  t.is_equilibree = t.total_debit == t.total_credit &&
                    t.total_solde_debiteur == t.total_solde_crediteur &&
                    t.total_report_debiteur == t.total_report_crediteur;
  return t;
}

IncomeStatement income_statement(db::Connection& c, std::int64_t boutique_id,
                                 const Period& period) {
  Window w;
  w.to = last_day(period);
  // With no first day asked, the statement runs from the books' start. Setting split equal to from
  // leaves no opening part, so only movements inside the window are counted.
  w.from = period.debut.empty() ? books_start(c, boutique_id, w.to) : period.debut;
  w.split = w.from;
  IncomeStatement r;
  // Sums of the intermediate balances, each amount on its own side (products credit − debit,
  // charges debit − credit).
  std::int64_t ventes_marchandises = 0, achats_marchandises = 0, variation_stocks = 0;
  std::int64_t chiffre_affaires = 0, produits_exploitation = 0, consommations = 0;
  std::int64_t personnel = 0, reprises = 0, dotations = 0, produits_financiers = 0;
  std::int64_t frais_financiers = 0, produits_hao = 0, charges_hao = 0, impots_resultat = 0;
  // Each product adds credit minus debit, and each charge debit minus credit, to its total and to
  // exactly one intermediate sum, chosen by class and number prefix.
  for (const AccountSums& s : account_sums(c, boutique_id, w, std::nullopt, 6)) {
    const std::int64_t balance = balance_of(s);
    const std::string& n = s.numero;
    if (is_product(s)) {
      const std::int64_t amount = -balance;
      r.produits.push_back({s.numero, s.libelle, amount});
      r.total_produits = checked_add(r.total_produits, amount);
      // A class 8 product goes to HAO, 77 to financial products, and 78 or 79 to reversals.
      // Everything else is an operating product; within it, 70 also counts as turnover and 701
      // also counts as sales of goods.
      if (s.classe == 8) {
        produits_hao = checked_add(produits_hao, amount);
      } else if (starts(n, "77")) {
        produits_financiers = checked_add(produits_financiers, amount);
      } else if (starts(n, "78") || starts(n, "79")) {
        reprises = checked_add(reprises, amount);
      } else {
        produits_exploitation = checked_add(produits_exploitation, amount);
        if (starts(n, "70")) chiffre_affaires = checked_add(chiffre_affaires, amount);
        if (starts(n, "701")) ventes_marchandises = checked_add(ventes_marchandises, amount);
      }
    } else {
      const std::int64_t amount = balance;
      r.charges.push_back({s.numero, s.libelle, amount});
      r.total_charges = checked_add(r.total_charges, amount);
      // Class 8 charges numbered 87 or 89 are income taxes; every other class 8 charge is an HAO
      // charge.
      if (s.classe == 8) {
        if (starts(n, "87") || starts(n, "89")) {
          impots_resultat = checked_add(impots_resultat, amount);
        } else {
          charges_hao = checked_add(charges_hao, amount);
        }
      } else if (starts(n, "66")) {
        personnel = checked_add(personnel, amount);
      } else if (starts(n, "67")) {
        frais_financiers = checked_add(frais_financiers, amount);
      } else if (starts(n, "68") || starts(n, "69")) {
        dotations = checked_add(dotations, amount);
      } else {
        // Every remaining charge is consumption. Among these, 6031 also feeds the stock change and
        // 601 the purchases of goods, both used by the commercial margin.
        consommations = checked_add(consommations, amount);
        if (starts(n, "6031")) {
          variation_stocks = checked_add(variation_stocks, amount);
        } else if (starts(n, "601")) {
          achats_marchandises = checked_add(achats_marchandises, amount);
        }
      }
    }
  }
  r.resultat_net = checked_sub(r.total_produits, r.total_charges);
  r.statut_resultat =
      r.resultat_net > 0 ? "Bénéfice" : (r.resultat_net < 0 ? "Perte" : "Équilibre");
  // Each product and each charge falls into exactly one of the sums chained below, so XI always
  // equals resultat_net, while XB stands apart from the chain. For example, operating products of
  // 1000, consumption of 600, personnel of 200 and nothing else give XC 400, XD 200, and 200 for
  // XE through XI.
  const std::int64_t xa =
      checked_sub(checked_sub(ventes_marchandises, achats_marchandises), variation_stocks);
  const std::int64_t xc = checked_sub(produits_exploitation, consommations);
  const std::int64_t xd = checked_sub(xc, personnel);
  const std::int64_t xe = checked_sub(checked_add(xd, reprises), dotations);
  const std::int64_t xf = checked_sub(produits_financiers, frais_financiers);
  const std::int64_t xg = checked_add(xe, xf);
  const std::int64_t xh = checked_sub(produits_hao, charges_hao);
  const std::int64_t xi = checked_sub(checked_add(xg, xh), impots_resultat);
  r.soldes = {{"XA", "Marge commerciale", xa},
              {"XB", "Chiffre d'affaires", chiffre_affaires},
              {"XC", "Valeur ajoutée", xc},
              {"XD", "Excédent brut d'exploitation", xd},
              {"XE", "Résultat d'exploitation", xe},
              {"XF", "Résultat financier", xf},
              {"XG", "Résultat des activités ordinaires", xg},
              {"XH", "Résultat hors activités ordinaires", xh},
              {"XI", "Résultat net", xi}};
  return r;
}

BalanceSheet balance_sheet(db::Connection& c, std::int64_t boutique_id, const Period& period) {
  // A position at the last day: every balance since the books' opening, whatever the first
  // day asked (which only the income statement reads).
  Window w;
  w.to = last_day(period);
  w.from = books_start(c, boutique_id, w.to);
  w.split = w.from;
  BalanceSheet b;
  b.arrete_au = period.fin;
  // Zero amounts are skipped, so an account at nil appears on neither side.
  const auto add = [](std::vector<AmountLine>& list, std::int64_t& total, const AccountSums& s,
                      std::int64_t net) {
    if (net == 0) return;
    list.push_back({s.numero, s.libelle, net});
    total = checked_add(total, net);
  };
  for (const AccountSums& s : account_sums(c, boutique_id, w)) {
    const std::int64_t balance = balance_of(s);
    switch (s.classe) {
      // Class 1 is shown as its credit balance among the capitaux: a balance of −500 adds 500.
      case 1:
        add(b.passif.first, b.passif.total_first, s, -balance);
        break;
      case 2:
        add(b.actif.first, b.actif.total_first, s, balance);
        break;
      // Class 3 keeps its balance as it stands on the assets side, whatever its sign.
      case 3:
        add(b.actif.second, b.actif.total_second, s, balance);
        break;
      // Classes 4 and 5 are placed by sign: a debit balance is an asset and a credit balance a
      // liability, each shown as a positive amount.
      case 4:
        if (balance > 0) add(b.actif.second, b.actif.total_second, s, balance);
        if (balance < 0) add(b.passif.second, b.passif.total_second, s, -balance);
        break;
      case 5:
        if (balance > 0) add(b.actif.third, b.actif.total_third, s, balance);
        if (balance < 0) add(b.passif.third, b.passif.total_third, s, -balance);
        break;
      // Every other class feeds the result as credit minus debit. A product at −300 adds 300, and
      // a charge at 120 takes 120 off.
      default:
        b.resultat_net = checked_sub(b.resultat_net, balance);
        break;
    }
  }
  // The result of the open books stands among the equity, at the place of account 13.
  AmountLine result{"13", "Résultat net de l'exercice", b.resultat_net};
  auto& capitaux = b.passif.first;
  // The result line goes before the first equity line whose number sorts after "13" as text, so
  // "12" and "101" stay before it while "131" and "14" go after. It is inserted even when the
  // result is zero.
  const auto at = std::find_if(capitaux.begin(), capitaux.end(),
                               [](const AmountLine& l) { return l.numero > "13"; });
  capitaux.insert(at, result);
  b.passif.total_first = checked_add(b.passif.total_first, b.resultat_net);
  // Each side's total adds its three parts, and the equity part already includes the result.
  for (SheetSide* side : {&b.actif, &b.passif}) {
    side->total =
        checked_add(checked_add(side->total_first, side->total_second), side->total_third);
  }
  b.equilibre = b.actif.total == b.passif.total;
  return b;
}

}  // namespace tobaro::accounting
