/*
 * Derives a day's till figures from its raw rows and converts them to and from JSON.
 * compute_figures sorts each sale, refund, credit payment and expense into a total per means of
 * payment, then derives net sales and net profit. The DayFigures accessors combine those totals on
 * demand. Every sum goes through util's checked_add and checked_sub rather than plain arithmetic.
 */
#include "modules/closings/figures.hpp"

#include "util/checked.hpp"

namespace tobaro::closings {

using util::checked_add;
using util::checked_sub;

std::int64_t DayFigures::total_recouvrements() const {
  return checked_add(checked_add(recouvrements_especes, recouvrements_mobile_money),
                     recouvrements_banque);
}

// Cash expected in the till. Example: fund 20000 + cash sales 150000 + cash credit payments 10000
// − cash expenses 5000 = 175000.
std::int64_t DayFigures::solde_theorique() const {
  return checked_sub(
      checked_add(checked_add(fond_de_caisse, encaissements_especes), recouvrements_especes),
      decaissements_especes);
}

std::int64_t DayFigures::mobile_money() const {
  return checked_add(checked_add(checked_add(orange_money, moov_money), wave),
                     recouvrements_mobile_money);
}

std::int64_t DayFigures::carte_bancaire() const { return checked_add(carte, recouvrements_banque); }

namespace {

// The takings of a means of payment, as sales and till movements name it.
std::int64_t* takings(DayFigures& f, std::string_view moyen) {
  // An empty means counts as cash, and "om" is a second name for Orange Money. An unknown name
  // returns nullptr, so that amount reaches no per-means total.
  if (moyen == "especes" || moyen.empty()) return &f.encaissements_especes;
  if (moyen == "orange_money" || moyen == "om") return &f.orange_money;
  if (moyen == "moov_money") return &f.moov_money;
  if (moyen == "wave") return &f.wave;
  if (moyen == "carte") return &f.carte;
  return nullptr;
}

}  // namespace

DayFigures compute_figures(const DayRows& rows, std::int64_t fond_de_caisse) {
  DayFigures f;
  f.fond_de_caisse = fond_de_caisse;
  for (const DaySale& v : rows.ventes) {
    // The initial net amount is used when present; otherwise the sale's total.
    const std::int64_t net = v.net_initial.value_or(v.montant_total);
    // Example: a 50000 credit sale with a 20000 advance adds 20000 to cash and 30000 to credit
    // sales. The advance counts even when the sale is cancelled.
    if (v.type_paiement == "credit") {
      // An advance is paid in cash.
      f.encaissements_especes = checked_add(f.encaissements_especes, v.montant_avance);
      if (!v.annulee) {
        f.ventes_credit = checked_add(f.ventes_credit, checked_sub(net, v.montant_avance));
      }
    } else if (std::int64_t* into = takings(f, v.moyen_paiement)) {
      *into = checked_add(*into, net);
    }
    // Only sales that are not cancelled count toward net sales and the sale count; a cash or card
    // sale's takings above are added either way.
    if (!v.annulee) {
      f.ventes_net = checked_add(f.ventes_net, net);
      ++f.nombre_ventes;
    }
  }
  // Return reductions are taken off net sales once, after all sales are summed.
  f.ventes_net = checked_sub(f.ventes_net, rows.reductions_retours);
  for (const ModeAmount& m : rows.remboursements) {
    // Each refund's amount is added to the takings of its means, using the same names as sales.
    if (std::int64_t* into = takings(f, m.mode)) *into = checked_add(*into, m.montant);
  }
  for (const ModeAmount& p : rows.versements) {
    // Credit payments use display labels; any label other than "Espèces" or "Mobile Money" is
    // booked as bank.
    if (p.mode == "Espèces") {
      f.recouvrements_especes = checked_add(f.recouvrements_especes, p.montant);
    } else if (p.mode == "Mobile Money") {
      f.recouvrements_mobile_money = checked_add(f.recouvrements_mobile_money, p.montant);
    } else {
      f.recouvrements_banque = checked_add(f.recouvrements_banque, p.montant);
    }
  }
  for (const ModeAmount& d : rows.depenses) {
    // Only cash expenses leave the till, but every expense counts in the total and the count.
    if (d.mode == "especes") {
      f.decaissements_especes = checked_add(f.decaissements_especes, d.montant);
    }
    f.total_depenses = checked_add(f.total_depenses, d.montant);
    ++f.nombre_depenses;
  }
  f.cout_marchandises = rows.cout_marchandises;
  // Net profit is net sales minus cost of goods minus all expenses.
  f.benefice_net = checked_sub(checked_sub(f.ventes_net, f.cout_marchandises), f.total_depenses);
  return f;
}

// Keys match figures_from_json, so stored figures read back field for field.
http::Json figures_to_json(const DayFigures& f) {
  return http::Json{{"fond_de_caisse", f.fond_de_caisse},
                    {"encaissements_especes", f.encaissements_especes},
                    {"recouvrements_especes", f.recouvrements_especes},
                    {"decaissements_especes", f.decaissements_especes},
                    {"orange_money", f.orange_money},
                    {"moov_money", f.moov_money},
                    {"wave", f.wave},
                    {"carte", f.carte},
                    {"recouvrements_mobile_money", f.recouvrements_mobile_money},
                    {"recouvrements_banque", f.recouvrements_banque},
                    {"ventes_credit", f.ventes_credit},
                    {"ventes_net", f.ventes_net},
                    {"nombre_ventes", f.nombre_ventes},
                    {"total_depenses", f.total_depenses},
                    {"nombre_depenses", f.nombre_depenses},
                    {"cout_marchandises", f.cout_marchandises},
                    {"benefice_net", f.benefice_net}};
}

DayFigures figures_from_json(const http::Json& j) {
  // A missing key reads as 0.
  const auto n = [&](const char* key) { return j.value(key, std::int64_t{0}); };
  DayFigures f;
  f.fond_de_caisse = n("fond_de_caisse");
  f.encaissements_especes = n("encaissements_especes");
  f.recouvrements_especes = n("recouvrements_especes");
  f.decaissements_especes = n("decaissements_especes");
  f.orange_money = n("orange_money");
  f.moov_money = n("moov_money");
  f.wave = n("wave");
  f.carte = n("carte");
  f.recouvrements_mobile_money = n("recouvrements_mobile_money");
  f.recouvrements_banque = n("recouvrements_banque");
  f.ventes_credit = n("ventes_credit");
  f.ventes_net = n("ventes_net");
  f.nombre_ventes = n("nombre_ventes");
  f.total_depenses = n("total_depenses");
  f.nombre_depenses = n("nombre_depenses");
  f.cout_marchandises = n("cout_marchandises");
  f.benefice_net = n("benefice_net");
  return f;
}

}  // namespace tobaro::closings
