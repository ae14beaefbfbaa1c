/*
 * Turns the books' computed statements (journal, general ledger, trial balance, income statement
 * and balance sheet) into printable Report tables. Each public function starts from base, which
 * fills the title, the accounting system line, the shop and period line and the edition stamp from
 * the ReportHeading. It then sets the columns, appends rows tagged as section, plain, subtotal or
 * total, and adds closing notes. Most figures are taken as the accounting types computed them; the
 * journal and ledger sum debit and credit themselves for their closing total row.
 */
#include "modules/documents/accounting_reports.hpp"

#include <fmt/format.h>

#include "modules/documents/document_format.hpp"

namespace tobaro::documents {
namespace {

// Plain cells show a dash for zero so empty debit or credit cells stay readable; total, by
// contrast, hands zero to group_thousands like any other value.
std::string amount(std::int64_t value) { return value == 0 ? "-" : group_thousands(value); }
std::string total(std::int64_t value) { return group_thousands(value); }

// Dates arrive as ISO text; a readable one is shown as dd/MM/yyyy, and anything parse_instant
// refuses is printed unchanged rather than dropped.
std::string day(const std::string& iso) {
  const auto at = parse_instant(iso);
  return at ? day_month_year(*at) : iso;
}

Report base(const ReportHeading& h, std::string title) {
  Report r;
  r.title = std::move(title);
  r.system_line = fmt::format("Système SYSCOHADA Révisé — UEMOA • Exercice {}", h.annee);
  // An empty shop name falls back to a default, an empty period start reads "Origine" and an empty
  // end reads today's date from the heading, so an open period prints as "Origine au <today>".
  r.shop_line = fmt::format("Boutique : {} • Période : {} au {}",
                            h.boutique_nom.empty() ? "Ma Boutique" : h.boutique_nom,
                            h.period.debut.empty() ? "Origine" : day(h.period.debut),
                            h.period.fin.empty() ? h.aujourd_hui : day(h.period.fin));
  r.edite_le = h.edite_le;
  return r;
}

}  // namespace

Report journal_report(const ReportHeading& h, const std::vector<accounting::ListedEntry>& entries) {
  Report r = base(h, "Journal Général des Écritures Comptables");
  r.landscape = true;
  r.columns = {{"Date", 1.1},
               {"N° Pièce", 1.5},
               {"Jnl", 0.5},
               {"N° Compte", 0.9},
               {"Intitulé Compte / Libellé", 4},
               {"Débit (FCFA)", 1.4, Align::right},
               {"Crédit (FCFA)", 1.4, Align::right}};
  std::int64_t debit = 0, credit = 0;
  for (const auto& e : entries) {
    // Each entry opens with a section row carrying its date, voucher, journal and wording; its
    // lines follow with only the account columns and amounts filled.
    r.rows.push_back({{day(e.date_ecriture), e.numero_piece, e.journal_code, "", e.libelle, "", ""},
                      RowKind::section});
    for (const auto& l : e.lignes) {
      std::string label = l.compte_libelle;
      // A line's own wording is appended in parentheses only when it differs from the entry's, so
      // a line repeating the entry wording shows just the account name.
      if (l.libelle != e.libelle) label += " (" + l.libelle + ")";
      r.rows.push_back({{"", "", "", l.compte_numero, label, amount(l.debit), amount(l.credit)}});
      // The journal total is summed here over every line of every entry, so it is exactly what the
      // rows above add up to.
      debit += l.debit;
      credit += l.credit;
    }
  }
  r.rows.push_back(
      {{"", "", "", "", "Total du journal", total(debit), total(credit)}, RowKind::total});
  // The count is of entries, not of lines.
  r.notes.push_back(fmt::format("{} écriture(s) • Total Débit : {} • Total Crédit : {}",
                                entries.size(), money(debit), money(credit)));
  return r;
}

Report ledger_report(const ReportHeading& h, const accounting::GeneralLedger& ledger) {
  Report r = base(h, "Grand Livre des Comptes (SYSCOHADA Révisé)");
  r.landscape = true;
  r.columns = {{"Date", 1.1},
               {"N° Pièce", 1.5},
               {"Jnl", 0.5},
               {"Libellé", 4},
               {"Débit (FCFA)", 1.4, Align::right},
               {"Crédit (FCFA)", 1.4, Align::right},
               {"Solde (FCFA)", 1.4, Align::right}};
  std::int64_t debit = 0, credit = 0;
  for (const auto& a : ledger.comptes) {
    r.rows.push_back({{a.numero, "", "", a.libelle, "", "", ""}, RowKind::section});
    // The opening balance row appears only when a non-zero balance is brought in from before the
    // period.
    if (a.solde_initial != 0) {
      r.rows.push_back(
          {{"", "", "", "Solde à l'ouverture de la période", "", "", total(a.solde_initial)}});
    }
    for (const auto& m : a.mouvements) {
      // Each movement shows the running balance the ledger computed; a zero debit or credit shows
      // a dash, but the balance always shows a number.
      r.rows.push_back({{day(m.date), m.numero_piece, m.journal, m.libelle, amount(m.debit),
                         amount(m.credit), total(m.solde_progressif)}});
    }
    r.rows.push_back({{"", "", "", "Total compte " + a.numero, total(a.total_debit),
                       total(a.total_credit), total(a.solde_final)},
                      RowKind::subtotal});
    // The grand total adds the accounts' own totals; its balance cell stays empty, as no balance
    // is summed across accounts.
    debit += a.total_debit;
    credit += a.total_credit;
  }
  r.rows.push_back(
      {{"", "", "", "Total général", total(debit), total(credit), ""}, RowKind::total});
  return r;
}

Report trial_balance_report(const ReportHeading& h, const accounting::TrialBalance& t) {
  Report r = base(h, "Balance Générale des Comptes");
  r.landscape = true;
  r.columns = {{"N° Compte", 0.9},
               {"Intitulé du Compte", 3},
               {"Report Débit", 1.2, Align::right},
               {"Report Crédit", 1.2, Align::right},
               {"Mouvements Débit", 1.2, Align::right},
               {"Mouvements Crédit", 1.2, Align::right},
               {"Solde Débiteur", 1.2, Align::right},
               {"Solde Créditeur", 1.2, Align::right}};
  for (const auto& row : t.comptes) {
    // One row per account, in the trial balance's order; every zero figure prints as a dash.
    r.rows.push_back(
        {{row.numero, row.libelle, amount(row.report_debiteur), amount(row.report_crediteur),
          amount(row.total_debit), amount(row.total_credit), amount(row.solde_debiteur),
          amount(row.solde_crediteur)}});
  }
  r.rows.push_back({{"", "TOTAUX", total(t.total_report_debiteur), total(t.total_report_crediteur),
                     total(t.total_debit), total(t.total_credit), total(t.total_solde_debiteur),
                     total(t.total_solde_crediteur)},
                    RowKind::total});
  // The closing note only reports the balance's own is_equilibree flag; no check of the totals is
  // made here.
  r.notes.push_back(t.is_equilibree ? "Balance équilibrée : total débit = total crédit."
                                    : "Attention : la balance n'est pas équilibrée.");
  return r;
}

Report income_statement_report(const ReportHeading& h, const accounting::IncomeStatement& s) {
  Report r = base(h, "Compte de Résultat (SYSCOHADA Révisé)");
  r.columns = {{"N° Compte", 1}, {"Libellé", 4}, {"Montant (FCFA)", 1.6, Align::right}};
  // The order is fixed: products, charges, the intermediate balances, then the net result labelled
  // with its status.
  r.rows.push_back({{"", "PRODUITS", ""}, RowKind::section});
  for (const auto& l : s.produits) r.rows.push_back({{l.numero, l.libelle, total(l.montant)}});
  r.rows.push_back({{"", "Total Produits", total(s.total_produits)}, RowKind::subtotal});
  r.rows.push_back({{"", "CHARGES", ""}, RowKind::section});
  for (const auto& l : s.charges) r.rows.push_back({{l.numero, l.libelle, total(l.montant)}});
  r.rows.push_back({{"", "Total Charges", total(s.total_charges)}, RowKind::subtotal});
  r.rows.push_back({{"", "SOLDES INTERMÉDIAIRES DE GESTION", ""}, RowKind::section});
  for (const auto& b : s.soldes) r.rows.push_back({{b.code, b.libelle, total(b.montant)}});
  r.rows.push_back(
      {{"", "Résultat Net (" + s.statut_resultat + ")", total(s.resultat_net)}, RowKind::total});
  r.notes.push_back("Résultat net de la période : " + money(s.resultat_net) + " (" +
                    s.statut_resultat + ")");
  return r;
}

Report balance_sheet_report(const ReportHeading& h, const accounting::BalanceSheet& b) {
  Report r = base(h, "Bilan (SYSCOHADA Révisé)");
  r.columns = {{"N° Compte", 1}, {"Poste", 4}, {"Net (FCFA)", 1.6, Align::right}};
  // group writes one block: a section heading, one row per line and a "Total <title>" subtotal
  // carrying the sum the sheet supplies, not one recomputed from the lines.
  const auto group = [&](const char* title, const std::vector<accounting::AmountLine>& lines,
                         std::int64_t sum) {
    r.rows.push_back({{"", title, ""}, RowKind::section});
    for (const auto& l : lines) r.rows.push_back({{l.numero, l.libelle, total(l.montant)}});
    r.rows.push_back({{"", std::string("Total ") + title, total(sum)}, RowKind::subtotal});
  };
  // The ACTIF and PASSIF headings use the total row kind, which sets them apart from the section
  // headings of their groups.
  r.rows.push_back({{"", "ACTIF", ""}, RowKind::total});
  group("Actif immobilisé", b.actif.first, b.actif.total_first);
  group("Actif circulant", b.actif.second, b.actif.total_second);
  group("Trésorerie - Actif", b.actif.third, b.actif.total_third);
  r.rows.push_back({{"", "TOTAL ACTIF", total(b.actif.total)}, RowKind::total});
  r.rows.push_back({{"", "PASSIF", ""}, RowKind::total});
  group("Capitaux propres et ressources assimilées", b.passif.first, b.passif.total_first);
  group("Passif circulant", b.passif.second, b.passif.total_second);
  group("Trésorerie - Passif", b.passif.third, b.passif.total_third);
  r.rows.push_back({{"", "TOTAL PASSIF", total(b.passif.total)}, RowKind::total});
  // As for the trial balance, the note repeats the sheet's own equilibre flag.
  r.notes.push_back(b.equilibre ? "Bilan équilibré : total actif = total passif."
                                : "Attention : le bilan n'est pas équilibré.");
  return r;
}

}  // namespace tobaro::documents
