/*
 * Lays out one SaleStatement as an A4 PDF on a PdfCanvas. StatementLayout keeps a vertical cursor
 * `y_` and draws its blocks in a fixed order (header, parties, articles, payments for credit files
 * only, closing, foot), each block moving `y_` down. Breaks are decided by `section`, `table` and
 * `closing`, which compare the cursor with `limit()` and call `next_page`; that draws the finished
 * page's foot, then a short continuation header. The layout holds a reference to the statement, so
 * `render_statement` builds and renders it in one expression, and `statement_number` supplies the
 * reference printed in the title, the header and continuation pages.
 */
#include "modules/documents/statement_layout.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "modules/documents/document_format.hpp"

namespace tobaro::documents {
namespace {

// Colour components run from 0 to 1, as `kWhite` {1, 1, 1} shows; the paid and owed pairs colour
// the situation badge and the final bar.
constexpr Rgb kInk{0.06, 0.09, 0.16};
constexpr Rgb kMuted{0.39, 0.45, 0.55};
constexpr Rgb kRule{0.89, 0.91, 0.94};
constexpr Rgb kPanel{0.97, 0.98, 0.99};
constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kPaidInk{0.08, 0.50, 0.24};
constexpr Rgb kPaidPanel{0.86, 0.99, 0.91};
constexpr Rgb kOwedInk{0.73, 0.11, 0.11};
constexpr Rgb kOwedPanel{1.0, 0.89, 0.89};

// Body text size, and the height kept free above the bottom margin so content never runs into the
// foot line.
constexpr double kBody = 8;
constexpr double kFootHeight = 14;

// A4 portrait, 16 mm top, 18 mm sides, 20 mm bottom.
const Margins kMargins{16 * kPointsPerMillimetre, 18 * kPointsPerMillimetre,
                       20 * kPointsPerMillimetre, 18 * kPointsPerMillimetre};

// True for an empty string or one of only spaces and tabs; newlines and other whitespace count as
// content.
bool blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

std::string or_default(const std::string& value, std::string_view fallback) {
  return blank(value) ? std::string(fallback) : value;
}

TextStyle style(double size, const Rgb& colour, bool bold = false, Align align = Align::left) {
  return TextStyle{.size = size, .bold = bold, .colour = colour, .align = align};
}

// Falls back to the raw text when `parse_instant` rejects it, so an unexpected date format still
// prints.
std::string day_text(std::string_view day) {
  const auto at = parse_instant(day);
  return at ? day_month_year(*at) : std::string(day);
}

// Width is in points; a table's column widths add up to the content width.
struct Column {
  std::string title;
  double width;
  Align align;
};

class StatementLayout {
 public:
  // Unparseable shop colours fall back to fixed defaults. A negative `montant_restant`
  // (overpayment) also counts as settled.
  StatementLayout(TextEngine& text, const SaleStatement& s)
      : pdf_(text, kA4Width, kA4Height, kMargins), s_(s) {
    main_ = parse_colour(s.couleur_principale).value_or(*parse_colour("#6b3afd"));
    second_ = parse_colour(s.couleur_secondaire).value_or(*parse_colour("#10b981"));
    numero_ = statement_number(s);
    settled_ = s.montant_restant <= 0;
  }

  // The foot of the last page is drawn here; every earlier page gets its foot from `next_page`.
  // Only credit files have a payments table.
  std::string render() {
    pdf_.set_title(title() + " " + numero_);
    y_ = pdf_.top();
    header();
    parties();
    articles();
    if (s_.kind == StatementKind::recu_credit) payments();
    closing();
    foot();
    return pdf_.finish();
  }

 private:
  bool is(StatementKind kind) const { return s_.kind == kind; }

  // `recu_credit` leaves the switch to reach the final return, so every kind gets a title.
  std::string title() const {
    switch (s_.kind) {
      case StatementKind::proforma:
        return "BORDEREAU PRO-FORMA";
      case StatementKind::bordereau:
        return "BORDEREAU DE LIVRAISON";
      case StatementKind::recu_credit:
        break;
    }
    return "REÇU & ÉTAT DE CRÉDIT";
  }

  // A proforma is never reported as settled or outstanding, whatever its amounts.
  std::string situation() const {
    if (is(StatementKind::proforma)) return "DEVIS NON ENCORE CONVERTI";
    return settled_ ? "INTÉGRALEMENT SOLDÉ" : "SOLDE EN COURS";
  }

  // Lowest y content may reach on a page.
  double limit() const { return pdf_.bottom() - kFootHeight; }

  // The rule sits 3 points above the foot text, which starts 9 points above the bottom margin,
  // inside the space `kFootHeight` keeps free.
  void foot() {
    const std::string text = " DOCUMENT OFFICIEL TOBARO CLOUD • ÉDITÉ LE " + s_.edite_le + " ";
    const double y = pdf_.bottom() - 9;
    pdf_.line(pdf_.left(), y - 3, pdf_.right(), y - 3, kRule);
    pdf_.text(pdf_.left(), y, pdf_.content_width(), text, style(6.5, kMuted, true, Align::centre));
  }

  // Closes the current page with its foot before moving on, then draws shop name and reference
  // with "(suite)" and resets the cursor below them.
  void next_page() {
    foot();
    pdf_.next_page();
    y_ = pdf_.top();
    // A continued page names its document, so loose sheets stay together.
    const double half = pdf_.content_width() / 2;
    const double h =
        pdf_.text(pdf_.left(), y_, half, or_default(s_.boutique_nom, "TOBARO COMMERCE"),
                  style(10, main_, true));
    pdf_.text(pdf_.left() + half, y_ + 1, half, "RÉF : " + numero_ + " (suite)",
              style(kBody, kInk, true, Align::right));
    y_ += h + 4;
    pdf_.line(pdf_.left(), y_, pdf_.right(), y_, main_, 1);
    y_ += 10;
  }

  // Draws a filled box whose right edge is at `right`, sized to the text plus 6 points of padding
  // on each side and 3 above and below. It returns the height so callers can advance. Alignment
  // inside is forced to left because the box itself is already placed.
  double badge(double right, double y, std::string_view text, const TextStyle& st,
               const Rgb& fill) {
    const double w = pdf_.text_width(text, st) + 12;
    const double h = pdf_.measure(text, st, w) + 6;
    pdf_.fill_rect(right - w, y, w, h, fill);
    TextStyle inside = st;
    inside.align = Align::left;
    pdf_.text(right - w + 6, y + 3, w, text, inside);
    return h;
  }

  // Left column (shop identity) and right column (title badge, reference, date, situation) advance
  // their own cursors from the same top. The block ends below the taller one. Optional lines
  // (address, NIF, RCCM) add height only when present.
  void header() {
    const double right_width = 220;
    const double left_width = pdf_.content_width() - right_width - 10;
    double left = y_;
    left += pdf_.text(pdf_.left(), left, left_width, or_default(s_.boutique_nom, "TOBARO COMMERCE"),
                      style(16, main_, true));
    left +=
        2 + pdf_.text(pdf_.left(), left + 2, left_width,
                      or_default(s_.boutique_description, "Gestion Commerciale & Point de Vente"),
                      style(7, second_, true));
    left += 3;
    if (!blank(s_.boutique_adresse)) {
      left += pdf_.text(pdf_.left(), left, left_width, s_.boutique_adresse, style(kBody, kMuted));
    }
    std::string contact = "Tél : " + or_default(s_.boutique_telephone, "---");
    if (!blank(s_.boutique_email)) contact += " | Email : " + s_.boutique_email;
    left += pdf_.text(pdf_.left(), left, left_width, contact, style(kBody, kMuted));
    if (s_.nif && !blank(*s_.nif)) {
      left += pdf_.text(pdf_.left(), left, left_width, "NIF : " + *s_.nif, style(kBody, kMuted));
    }
    if (s_.rccm && !blank(*s_.rccm)) {
      left += pdf_.text(pdf_.left(), left, left_width, "RCCM : " + *s_.rccm, style(kBody, kMuted));
    }

    double right = y_;
    const double x = pdf_.right() - right_width;
    right += badge(pdf_.right(), right, " " + title() + " ", style(11, kWhite, true), main_);
    right += 5;
    right +=
        pdf_.text(x, right, right_width, "RÉF : " + numero_, style(9, kInk, true, Align::right));
    right += pdf_.text(x, right, right_width, "Date d'émission : " + emission_date(),
                       style(kBody, kMuted, false, Align::right));
    right += 4;
    // Green only for a settled sale that is not a proforma; a proforma's badge is always red.
    const bool paid = settled_ && !is(StatementKind::proforma);
    right += badge(pdf_.right(), right, " Situation : " + situation() + " ",
                   style(7.5, paid ? kPaidInk : kOwedInk, true), paid ? kPaidPanel : kOwedPanel);

    y_ = std::max(left, right) + 8;
    pdf_.line(pdf_.left(), y_, pdf_.right(), y_, main_, 1.2);
    y_ += 12;
  }

  // Unlike `day_text`, this prints the sale date with spaced slashes.
  std::string emission_date() const {
    const auto at = parse_instant(s_.date_vente);
    if (!at) return s_.date_vente;
    return fmt::format("{:02} / {:02} / {:04}", at->day, at->month, at->year);
  }

  // Follows `panel`'s own steps (8 top, heading + 4, each line + 2, 6 bottom), so both
  // side-by-side panels can be given the same, taller, height.
  double panel_height(double width, const std::vector<std::string>& lines) {
    double h = 8 + pdf_.measure("X", style(7, kInk, true), width) + 4;
    for (const auto& line : lines) h += pdf_.measure(line, style(kBody, kInk), width - 16) + 2;
    return h + 6;
  }

  void panel(double x, double width, double height, std::string_view heading,
             const std::vector<std::string>& lines) {
    pdf_.fill_rect(x, y_, width, height, kPanel);
    pdf_.stroke_rect(x, y_, width, height, kRule);
    pdf_.fill_rect(x, y_, 2.5, height, main_);
    double y = y_ + 8;
    y += pdf_.text(x + 8, y, width - 16, heading, style(7, main_, true)) + 4;
    // The first line (customer name or agent) is bold.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      y += pdf_.text(x + 8, y, width - 16, lines[i], style(kBody, kInk, i == 0)) + 2;
    }
  }

  // A customer named "ANONYME" or left blank prints as a walk-in customer. A proforma shows no
  // payment mode, since no sale has been made yet.
  void parties() {
    const std::string nom = s_.client_nom == "ANONYME" || blank(s_.client_nom)
                                ? std::string("CLIENT DE PASSAGE")
                                : s_.client_nom;
    std::vector<std::string> customer{
        nom, "Contact : " + or_default(s_.client_telephone, "Non spécifié")};
    if (!blank(s_.client_adresse)) customer.push_back("Adresse : " + s_.client_adresse);
    std::vector<std::string> file{"Agent : " + or_default(s_.caissier, "Caisse")};
    if (!is(StatementKind::proforma)) {
      file.push_back("Mode initial : " + or_default(s_.type_paiement, "contant"));
      if (!blank(s_.moyen_paiement)) {
        file.push_back("Moyen de paiement : " + payment_label(s_.moyen_paiement));
      }
    }
    file.push_back("Devise : FCFA (Zone UEMOA)");

    const double gap = 12;
    const double width = (pdf_.content_width() - gap) / 2;
    const double height = std::max(panel_height(width, customer), panel_height(width, file));
    panel(pdf_.left(), width, height,
          is(StatementKind::bordereau) ? "DESTINATAIRE (CLIENT)" : "CLIENT / DÉBITEUR", customer);
    panel(pdf_.left() + width + gap, width, height,
          is(StatementKind::bordereau)  ? "LIVRAISON"
          : is(StatementKind::proforma) ? "DEVIS"
                                        : "DOSSIER DE CRÉANCE",
          file);
    y_ += height + 14;
  }

  // Needs 60 points below the heading, else it starts a new page, so a heading is not left alone
  // at the foot of a page.
  void section(std::string_view text) {
    if (y_ + 60 > limit()) next_page();
    y_ += pdf_.text(pdf_.left(), y_, pdf_.content_width(), text, style(9, main_, true)) + 6;
  }

  void table_header(const std::vector<Column>& columns) {
    const double h = 18;
    pdf_.fill_rect(pdf_.left(), y_, pdf_.content_width(), h, main_);
    double x = pdf_.left();
    for (const Column& c : columns) {
      pdf_.text(x + 4, y_ + 5, c.width - 8, c.title, style(7.5, kWhite, true, c.align));
      x += c.width;
    }
    y_ += h;
  }

  // Rows never split: one that does not fit moves whole to the next page, under the header.
  void table(const std::vector<Column>& columns, const std::vector<std::vector<std::string>>& rows,
             std::size_t bold_column) {
    // Row height is the tallest cell, measured at column width minus 8 (4 points each side), plus
    // 5 above and below. Every row needs at least as many cells as there are columns. After a
    // break, the header is drawn again above the moved row. Odd rows are shaded for zebra
    // striping.
    table_header(columns);
    const double pad = 5;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      double h = 0;
      for (std::size_t c = 0; c < columns.size(); ++c) {
        h = std::max(h, pdf_.measure(rows[i][c], style(kBody, kInk, c == bold_column),
                                     columns[c].width - 8));
      }
      h += 2 * pad;
      if (y_ + h > limit()) {
        next_page();
        table_header(columns);
      }
      if (i % 2 == 1) pdf_.fill_rect(pdf_.left(), y_, pdf_.content_width(), h, kPanel);
      double x = pdf_.left();
      for (std::size_t c = 0; c < columns.size(); ++c) {
        pdf_.text(x + 4, y_ + pad, columns[c].width - 8, rows[i][c],
                  style(kBody, kInk, c == bold_column, columns[c].align));
        x += columns[c].width;
      }
      y_ += h;
      pdf_.line(pdf_.left(), y_, pdf_.right(), y_, kRule);
    }
    y_ += 14;
  }

  // Quantity, price and total columns take 238 points and the designation gets the rest. For
  // example, with a content width of 500 it would be 262.
  void articles() {
    section(is(StatementKind::bordereau) ? "1. Détail des articles livrés"
                                         : "1. Détail des articles facturés");
    const double fixed = 56 + 86 + 96;
    const std::vector<Column> columns{{"Désignation", pdf_.content_width() - fixed, Align::left},
                                      {"Qté", 56, Align::right},
                                      {"Prix Unit.", 86, Align::right},
                                      {"Total (FCFA)", 96, Align::right}};
    std::vector<std::vector<std::string>> rows;
    for (const StatementLine& l : s_.lignes) {
      // Name and reference share one cell on two lines. Quantities are stored in thousandths and
      // formatted by `quantity`.
      rows.push_back({l.nom + "\n" + l.reference, quantity(l.quantite),
                      group_thousands(l.prix_unitaire), group_thousands(l.montant)});
    }
    table(columns, rows, 0);
  }

  // Skipped when there is neither an advance nor a later payment. The advance row is dated by the
  // sale date because it was taken at the sale. The amount column (index 3) is bold.
  void payments() {
    if (s_.montant_avance <= 0 && s_.paiements.empty()) return;
    section("2. Relevé des versements encaissés");
    const double fixed = 80 + 130 + 110;
    const std::vector<Column> columns{
        {"Date", 80, Align::left},
        {"Type / Mode", 130, Align::left},
        {"Quittance / Notes", pdf_.content_width() - fixed, Align::left},
        {"Montant Encaissé", 110, Align::right}};
    std::vector<std::vector<std::string>> rows;
    if (s_.montant_avance > 0) {
      rows.push_back({day_text(s_.date_vente), "AVANCE INITIALE (À LA VENTE)",
                      "Acompte à la création de la vente", "+ " + money(s_.montant_avance)});
    }
    for (const StatementPayment& p : s_.paiements) {
      rows.push_back({day_text(p.date), or_default(p.mode, "Espèces"),
                      or_default(p.notes, "Versement complémentaire"), "+ " + money(p.montant)});
    }
    table(columns, rows, 3);
  }

  struct TotalRow {
    std::string label;
    std::string value;
  };

  // Paid is total minus remaining, and later payments are paid minus advance, both floored at 0.
  // For example, total 100000, remaining 30000 and advance 50000 give paid 70000 and later 20000.
  // A proforma stops after total and discount.
  std::vector<TotalRow> totals() const {
    std::vector<TotalRow> rows{{"Montant Total Facture :", money(s_.montant_total)}};
    if (s_.remise > 0) rows.push_back({"Dont remise accordée :", money(s_.remise)});
    if (is(StatementKind::proforma)) return rows;
    const std::int64_t paid = std::max<std::int64_t>(0, s_.montant_total - s_.montant_restant);
    const std::int64_t later = std::max<std::int64_t>(0, paid - s_.montant_avance);
    if (s_.montant_avance > 0) {
      rows.push_back({"Avance Initiale Payée (-) :", "- " + money(s_.montant_avance)});
    }
    if (later > 0) rows.push_back({"Versements Ultérieurs (-) :", "- " + money(later)});
    rows.push_back({"Total Déjà Réglé :", money(paid)});
    return rows;
  }

  std::string final_label() const {
    if (is(StatementKind::proforma)) return "NET À PAYER :";
    if (is(StatementKind::bordereau)) return settled_ ? "RÈGLEMENT : RÉGLÉ" : "RESTE À PAYER :";
    return "RESTE À PAYER (SOLDE DÛ) :";
  }

  // Left: a commitment note whose wording depends on the kind. Right: the total rows and a final
  // bar. Both are measured first, so the whole block moves to a new page if the taller side does
  // not fit. For example, four total rows give 4 × 14 + 4 + 22 = 82 points.
  void closing() {
    const double gap = 16;
    const double right_width = 240;
    const double left_width = pdf_.content_width() - right_width - gap;
    std::string heading = "Engagement & Réserve de propriété :";
    std::string note =
        "Les marchandises restent la propriété de l'établissement jusqu'au paiement intégral du "
        "solde restant dû. Tout défaut de paiement pourra donner lieu à des poursuites légales "
        "selon les dispositions de l'OHADA.";
    if (is(StatementKind::proforma)) {
      heading = "Conditions du devis :";
      note =
          "Ce bordereau pro-forma est un devis : il n'engage ni le stock ni un paiement tant "
          "qu'il n'est pas converti en vente.";
    } else if (is(StatementKind::bordereau)) {
      heading = "Réception des marchandises :";
      note =
          "Le client reconnaît avoir reçu les articles ci-dessus en bon état et en quantité "
          "conforme.";
    }
    const TextStyle small = style(7.5, kMuted);
    const double left_h = 8 + pdf_.measure(heading, style(7.5, kInk, true), left_width - 16) + 4 +
                          pdf_.measure(note, small, left_width - 16) + 12;
    const auto rows = totals();
    const double row_h = 14;
    const double final_h = 22;
    const double right_h = rows.size() * row_h + 4 + final_h;
    const double block_h = std::max(left_h, right_h);
    if (y_ + block_h > limit()) next_page();

    const double top = y_;
    pdf_.fill_rect(pdf_.left(), top, left_width, left_h, kPanel);
    pdf_.stroke_rect(pdf_.left(), top, left_width, left_h, kRule);
    double y = top + 8;
    y += pdf_.text(pdf_.left() + 8, y, left_width - 16, heading, style(7.5, kInk, true)) + 4;
    pdf_.text(pdf_.left() + 8, y, left_width - 16, note, small);

    const double x = pdf_.right() - right_width;
    y = top;
    for (const TotalRow& row : rows) {
      pdf_.text(x, y + 2, right_width * 0.6, row.label, style(kBody, kMuted));
      pdf_.text(x + right_width * 0.4, y + 2, right_width * 0.6, row.value,
                style(kBody, kInk, true, Align::right));
      y += row_h;
      pdf_.line(x, y - 1, pdf_.right(), y - 1, kRule);
    }
    y += 4;
    // The bar is red while something is owed and for a proforma, otherwise in the main colour. A
    // settled delivery note shows its label without an amount.
    const bool owed = !settled_ || is(StatementKind::proforma);
    pdf_.fill_rect(x, y, right_width, final_h, owed ? kOwedInk : main_);
    pdf_.text(x + 8, y + 6, right_width * 0.6, final_label(), style(kBody, kWhite, true));
    if (!(is(StatementKind::bordereau) && settled_)) {
      pdf_.text(x + right_width * 0.4, y + 5, right_width * 0.6 - 8,
                money(is(StatementKind::proforma) ? s_.montant_total : s_.montant_restant),
                style(10, kWhite, true, Align::right));
    }
    y_ = top + block_h + 14;

    // The signature boxes are pinned to the bottom of the page (`limit()` minus 74), not to the
    // cursor. The check only starts a new page when the cursor is already past that spot. Each box
    // is 68 points high.
    const double signatures_h = 74;
    if (y_ + signatures_h > limit()) next_page();
    const double sig_top = limit() - signatures_h;
    const double sig_gap = 24;
    const double sig_w = (pdf_.content_width() - sig_gap) / 2;
    const bool delivery = is(StatementKind::bordereau);
    const std::string labels[] = {
        delivery ? "Livré par (Cachet & Signature)" : "Pour l'Établissement (Cachet)",
        delivery ? "Reçu par le Client (Signature)" : "Pour le Client (Bon pour accord)"};
    for (int i = 0; i < 2; ++i) {
      const double sx = pdf_.left() + i * (sig_w + sig_gap);
      pdf_.stroke_rect(sx, sig_top, sig_w, signatures_h - 6, kRule, 0.8);
      pdf_.text(sx + 8, sig_top + 6, sig_w - 16, labels[i],
                style(7.5, kMuted, true, Align::centre));
    }
  }

  // `s_` is a reference to the caller's statement. `numero_` and `settled_` are computed once in
  // the constructor. `y_` is the running cursor.
  PdfCanvas pdf_;
  const SaleStatement& s_;
  Rgb main_, second_;
  std::string numero_;
  bool settled_ = true;
  double y_ = 0;
};

}  // namespace

// The year comes from the sale date and is 0 when that fails to parse. Ids are zero-padded to five
// digits (42 gives 00042), and longer ids print in full. Credit references use the rendering year,
// with an unpadded id.
std::string statement_number(const SaleStatement& s) {
  const auto at = parse_instant(s.date_vente);
  const int year = at ? at->year : 0;
  switch (s.kind) {
    case StatementKind::proforma:
      return fmt::format("PRO-{:04}-{:05}", year, s.vente_id);
    case StatementKind::bordereau:
      return fmt::format("BL-{:04}-{:05}", year, s.vente_id);
    case StatementKind::recu_credit:
      break;
  }
  return fmt::format("CRD-{}/{}", s.vente_id, s.annee_edition);
}

// The layout is a temporary, so the statement is only referenced for the length of this call.
std::string render_statement(TextEngine& text, const SaleStatement& statement) {
  return StatementLayout(text, statement).render();
}

}  // namespace tobaro::documents
