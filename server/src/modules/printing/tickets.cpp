/*
 * Builds the printer bytes of two thermal tickets: the receipt of a sale from its invoice data,
 * and the Ticket Z of a closing from its figures and closing row. Each builder fills one
 * EscPosTicket from top to bottom with a title, centred lines, label and value columns and rules,
 * then returns what finish() gives. The helpers format amounts with grouped thousands and a
 * currency suffix, print a fallback for a blank shop field, turn stored dates into day/month/year,
 * and turn payment codes into labels.
 */
#include "modules/printing/tickets.hpp"

#include <fmt/format.h>

#include "modules/printing/escpos.hpp"
#include "util/amount_text.hpp"
#include "util/decimal.hpp"

namespace tobaro::printing {
namespace {

// The grouping comes from util::group_thousands; only " F" is added here, while the net profit
// line of the Ticket Z writes " FCFA" itself.
std::string f(std::int64_t amount) { return util::group_thousands(amount) + " F"; }

// Empty and all-space values both give npos, so "" and "   " print the fallback; a value holding
// only tabs or newlines is printed as it is.
std::string or_default(const std::string& value, std::string_view fallback) {
  return value.find_first_not_of(' ') == std::string::npos ? std::string(fallback) : value;
}

// "2025-03-07 14:05:00" or an ISO instant as "07/03/2025 14:05"; a bare day as "07/03/2025".
std::string stamp(const std::string& date) {
  // Anything shorter than "YYYY-MM-DD" is printed unchanged, which also keeps the substr calls
  // below within the string.
  if (date.size() < 10) return date;
  std::string out =
      fmt::format("{}/{}/{}", date.substr(8, 2), date.substr(5, 2), date.substr(0, 4));
  // The time is the five characters from offset 11, whatever the separator at offset 10 is:
  // "2025-03-07T14:05:00Z" gives "07/03/2025 14:05".
  if (date.size() >= 16) out += " " + date.substr(11, 5);
  return out;
}

std::string method_label(const std::string& moyen) {
  // A sale stored with no method prints as cash. A code not listed here is printed raw, so a new
  // method shows its code until it is added.
  if (moyen == "especes" || moyen.empty()) return "Espèces";
  if (moyen == "wave") return "Wave";
  if (moyen == "orange_money" || moyen == "om") return "Orange Money";
  if (moyen == "moov_money") return "Moov Money";
  if (moyen == "carte") return "Carte bancaire";
  if (moyen == "credit") return "Crédit";
  return moyen;
}

}  // namespace

std::string sale_ticket(const invoices::InvoiceData& d) {
  EscPosTicket t;
  t.title(or_default(d.nom_boutique, "TOBARO COMMERCE"));
  if (!d.adresse_boutique.empty()) t.centred(d.adresse_boutique);
  t.centred("Tél : " + or_default(d.telephone_boutique, "---"));
  t.rule('=');
  t.centred("FACTURE " + d.numero, true);
  t.columns("Date :", stamp(d.date_facture));
  if (!d.nom_caissier.empty()) t.columns("Caissier :", d.nom_caissier);
  // The placeholder customer "ANONYME" is left off the receipt, like an empty name.
  if (!d.nom_client.empty() && d.nom_client != "ANONYME") t.columns("Client :", d.nom_client);
  t.rule();
  for (const invoices::InvoiceLine& line : d.lignes) {
    t.text(line.nom_produit);
    // The quantity is in thousandths and goes through format_thousandths; the unit price is
    // grouped without the currency, and the line amount goes in the right column.
    t.columns("  " + util::format_thousandths(line.quantite) + " x " +
                  util::group_thousands(line.prix_unitaire),
              f(line.montant));
  }
  t.rule();
  // The discount line appears only when there is one.
  if (d.montant_remis > 0) t.columns("Remise :", "- " + f(d.montant_remis));
  t.columns("TOTAL :", f(d.montant_total), true);
  t.columns("Règlement :", method_label(d.moyen_paiement));
  // A credit sale shows its advance and what is still owed. Any other sale shows the cash received
  // and the change only when an amount received was recorded.
  if (d.moyen_paiement == "credit") {
    t.columns("Avance :", f(d.montant_avance));
    t.columns("Reste à payer :", f(d.montant_restant), true);
  } else if (d.montant_recu > 0) {
    t.columns("Reçu :", f(d.montant_recu));
    t.columns("Monnaie rendue :", f(d.monnaie_rendue));
  }
  t.rule('=');
  if (!d.footer_facture.empty()) t.centred(d.footer_facture);
  t.centred("Merci de votre visite !");
  return t.finish();
}

std::string ticket_z(const closings::TicketZ& z) {
  // The cash flow comes from the day's figures; the drawer count, theoretical balance and gap come
  // from the closing row.
  const closings::DayFigures& fig = z.figures;
  const closings::ClosingRow& k = z.closing;
  EscPosTicket t;
  t.title(or_default(z.shop.nom, "TOBARO COMMERCE"));
  t.centred(or_default(z.shop.adresse, "Bamako"));
  t.centred("Tél : " + or_default(z.shop.telephone, "---"));
  t.rule('=');
  t.centred(fmt::format("*** TICKET Z N° {} - CLÔTURE ***", k.numero_ticket_z), true);
  t.centred(fmt::format("Date : {} à {}", stamp(k.jour), z.heure_cloture));
  t.centred("Opérateur : " + or_default(k.cloture_par, "Administrateur"));
  t.rule();
  t.text("FLUX ESPÈCES :", true);
  t.columns("Fond de caisse :", f(k.fond_de_caisse));
  t.columns("Ventes espèces :", "+ " + f(fig.encaissements_especes));
  if (fig.recouvrements_especes > 0) {
    t.columns("Recouvrement créances :", "+ " + f(fig.recouvrements_especes));
  }
  t.columns("Dépenses espèces :", "- " + f(fig.decaissements_especes));
  t.columns("Solde Théorique :", f(k.solde_theorique), true);
  t.columns("Espèces Réelles :", f(k.total_especes_physique), true);
  // Only a positive gap gets a "+" here; zero has no sign, and a negative gap shows whatever sign
  // group_thousands writes.
  t.columns("ÉCART DE CAISSE :", (k.ecart_caisse > 0 ? "+" : "") + f(k.ecart_caisse), true);
  t.rule();
  t.text("AUTRES MODES :", true);
  t.columns("Mobile Money :", f(fig.mobile_money()));
  // Mobile Money is always printed, even at zero; the card and credit lines appear only when
  // positive.
  if (fig.carte_bancaire() > 0) t.columns("Carte / Chèque / Vir. :", f(fig.carte_bancaire()));
  if (fig.ventes_credit > 0) t.columns("Ventes à crédit :", f(fig.ventes_credit));
  t.rule();
  t.text("SYNTHÈSE DU JOUR :", true);
  t.columns("Chiffre d'Affaires Net :", f(fig.ventes_net));
  t.columns("Charges Totales :", "- " + f(fig.total_depenses));
  t.columns("BÉNÉFICE NET :", util::group_thousands(fig.benefice_net) + " FCFA", true);
  t.centred(fmt::format("Total transactions : {} vente(s)", fig.nombre_ventes));
  if (!k.notes.empty()) t.text("Remarques : " + k.notes);
  t.rule('=');
  t.centred("*** FIN DE RAPPORT Z ***", true);
  t.centred("Tobaro Cloud POS • Clôture Certifiée");
  return t.finish();
}

}  // namespace tobaro::printing
