/*
 * Lays out one sale invoice as a PDF on A4. render_invoice builds an InvoiceLayout, whose render
 * draws in a fixed order: the header, the customer and payment panels, the table of lines, the
 * closing block of conditions, totals and signatures, then the foot. A single cursor y_ moves down
 * the page, and limit() keeps the foot line free. next_page draws the foot on the page it leaves
 * before opening a new one with a short continued heading, so the foot reaches every page. Which
 * figures appear depends on whether anything is still owed and whether the sale is on credit.
 */
#include "modules/documents/invoice_layout.hpp"

#include <algorithm>
#include <vector>

#include "modules/documents/document_format.hpp"

namespace tobaro::documents {
namespace {

constexpr Rgb kInk{0.06, 0.09, 0.16};
constexpr Rgb kMuted{0.39, 0.45, 0.55};
constexpr Rgb kRule{0.89, 0.91, 0.94};
constexpr Rgb kPanel{0.97, 0.98, 0.99};
constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kPaidInk{0.08, 0.50, 0.24};
constexpr Rgb kPaidPanel{0.86, 0.99, 0.91};
constexpr Rgb kOwedInk{0.73, 0.11, 0.11};
constexpr Rgb kOwedPanel{1.0, 0.89, 0.89};

constexpr double kBody = 8;
constexpr double kFootHeight = 14;  // the foot line, kept free on every page

const Margins kMargins{14 * kPointsPerMillimetre, 16 * kPointsPerMillimetre,
                       16 * kPointsPerMillimetre, 16 * kPointsPerMillimetre};

// A value that is empty or holds only spaces and tabs counts as missing: "  " takes the fallback.
std::string or_default(const std::string& value, std::string_view fallback) {
  return value.find_first_not_of(" \t") == std::string::npos ? std::string(fallback) : value;
}

// Credit as the payment label reads method and status, or anything still owed.
bool is_credit_sale(const invoices::InvoiceData& d) {
  // Anything still owed makes a credit sale even under a cash label. Comparing labels rather than
  // raw text lets "Credit" or "CREDIT" count too, in the method or, when that is blank, in the
  // status.
  return d.montant_restant > 0 ||
         payment_label(d.moyen_paiement, d.statut) == payment_label("credit");
}

// On a credit sale the only cash taken at the till is the advance: an amount received above it
// was typed before the cashier switched to credit and was never handed over; no change is given.
struct CashTaken {
  std::int64_t received = 0;
  std::int64_t change = 0;
};

CashTaken cash_taken(const invoices::InvoiceData& d) {
  // Outside credit the figures are printed as recorded. On credit, received is capped at the
  // advance and floored at zero: received 5000 with advance 2000 prints 2000, received 1000 prints
  // 1000, and change is always 0.
  if (!is_credit_sale(d)) return {d.montant_recu, d.monnaie_rendue};
  return {std::max<std::int64_t>(0, std::min(d.montant_recu, d.montant_avance)), 0};
}

TextStyle style(double size, const Rgb& colour, bool bold = false, Align align = Align::left) {
  return TextStyle{.size = size, .bold = bold, .colour = colour, .align = align};
}

struct Column {
  std::string_view title;
  double width;
  Align align;
};

class InvoiceLayout {
 public:
  InvoiceLayout(TextEngine& text, const invoices::InvoiceData& d)
      : pdf_(text, kA4Width, kA4Height, kMargins), d_(d) {
    // An unreadable colour falls back to the fixed default, parsed here.
    main_ = parse_colour(d.couleur_principale).value_or(*parse_colour("#6b3afd"));
    second_ = parse_colour(d.couleur_secondaire).value_or(*parse_colour("#d97706"));
    numero_ = invoice_number_of(d);
    const auto at = parse_instant(d.date_facture);
    // An unreadable invoice date leaves both the header date and the foot's edition date empty.
    date_ = at ? day_month_year_time(*at) : "";
    edited_ = at ? day_month_year(*at) : "";
    // settled_ drives the status badge, the "Total Déjà Réglé" row and the final band; a zero or
    // negative remainder counts as settled.
    settled_ = d.montant_restant <= 0;
    // The four fixed columns take 252 points, and the designation column gets whatever content
    // width remains.
    const double fixed = 34 + 48 + 78 + 92;
    columns_ = {{"N°", 34, Align::left},
                {"Désignation de l'article", pdf_.content_width() - fixed, Align::left},
                {"Qté", 48, Align::right},
                {"Prix Unit.", 78, Align::right},
                {"Total (FCFA)", 92, Align::right}};
  }

  std::string render() {
    pdf_.set_title("Facture " + numero_);
    y_ = pdf_.top();
    header();
    parties();
    lines();
    closing();
    foot();
    return pdf_.finish();
  }

 private:
  // Content must stop kFootHeight above the bottom margin so the foot, drawn at bottom - 9 with
  // its rule 3 points above, stays clear.
  double limit() const { return pdf_.bottom() - kFootHeight; }

  void foot() {
    const std::string text = " DOCUMENT OFFICIEL TOBARO CLOUD • ÉDITÉ LE " + edited_ + " ";
    const double y = pdf_.bottom() - 9;
    pdf_.line(pdf_.left(), y - 3, pdf_.right(), y - 3, kRule);
    pdf_.text(pdf_.left(), y, pdf_.content_width(), text, style(6.5, kMuted, true, Align::centre));
  }

  // The foot is drawn before leaving the page, and render draws it on the last page.
  void next_page() {
    foot();
    pdf_.next_page();
    y_ = pdf_.top();
    // A continued page names its invoice, so loose sheets stay together.
    const double half = pdf_.content_width() / 2;
    const double h = pdf_.text(pdf_.left(), y_, half, or_default(d_.nom_boutique, "Ma Boutique"),
                               style(10, main_, true));
    pdf_.text(pdf_.left() + half, y_ + 1, half, "Numéro : " + numero_ + " (suite)",
              style(kBody, kInk, true, Align::right));
    y_ += h + 4;
    pdf_.line(pdf_.left(), y_, pdf_.right(), y_, main_, 1);
    y_ += 10;
  }

  // A badge: text on a filled band; answers its height.
  double badge(double right, double y, std::string_view text, const TextStyle& s, const Rgb& fill) {
    // The band is 6 points wider than the text on each side and 3 taller above and below, and it
    // ends at right; the text inside is forced left because the band already fits it.
    const double w = pdf_.text_width(text, s) + 12;
    const double h = pdf_.measure(text, s, w) + 6;
    pdf_.fill_rect(right - w, y, w, h, fill);
    TextStyle inside = s;
    inside.align = Align::left;
    pdf_.text(right - w + 6, y + 3, w, text, inside);
    return h;
  }

  void header() {
    // Two columns grow side by side from the same top: the shop details on the left, the title and
    // status badges in a 210-point column on the right. The cursor resumes under whichever column
    // is taller.
    const double right_width = 210;
    const double left_width = pdf_.content_width() - right_width - 10;
    double left = y_;
    left += pdf_.text(pdf_.left(), left, left_width, or_default(d_.nom_boutique, "Ma Boutique"),
                      style(16, main_, true));
    left += 2 + pdf_.text(pdf_.left(), left + 2, left_width, "FACTURE COMMERCIALE ORIGINALE",
                          style(7, second_, true));
    left += 3;
    for (const std::string& line :
         {or_default(d_.adresse_boutique, "-----"),
          "Tél : " + or_default(d_.telephone_boutique, "-----") + " | Zone UEMOA (FCFA)"}) {
      left += pdf_.text(pdf_.left(), left, left_width, line, style(kBody, kMuted));
    }
    // The tax and trade registry lines are printed only when the invoice carries them.
    if (d_.nif_boutique) {
      left += pdf_.text(pdf_.left(), left, left_width, "NIF : " + *d_.nif_boutique,
                        style(kBody, kMuted));
    }
    if (d_.rccm_boutique) {
      left += pdf_.text(pdf_.left(), left, left_width, "RCCM : " + *d_.rccm_boutique,
                        style(kBody, kMuted));
    }

    double right = y_;
    const double x = pdf_.right() - right_width;
    right += badge(pdf_.right(), right, " FACTURE COMMERCIALE ", style(11, kWhite, true), main_);
    right += 5;
    right +=
        pdf_.text(x, right, right_width, "Numéro : " + numero_, style(9, kInk, true, Align::right));
    right += pdf_.text(x, right, right_width, "Date : " + date_,
                       style(kBody, kMuted, false, Align::right));
    right += 4;
    right +=
        badge(pdf_.right(), right,
              settled_ ? " Statut : PAYÉ / SOLDÉ " : " Statut : EN CRÉDIT (SOLDE DÛ) ",
              style(7.5, settled_ ? kPaidInk : kOwedInk, true), settled_ ? kPaidPanel : kOwedPanel);

    y_ = std::max(left, right) + 8;
    pdf_.line(pdf_.left(), y_, pdf_.right(), y_, main_, 1.2);
    y_ += 12;
  }

  // A titled panel of lines; the first line may be bold. Answers the panel's height.
  double panel_height(double width, const std::vector<std::string>& lines) {
    // Mirrors the drawing in panel: 8 points above the title, the title's height measured on "X",
    // 4 points below it, each line plus 2, then 6 at the bottom. A change to one must follow in
    // the other.
    double h = 8 + pdf_.measure("X", style(7, kInk, true), width) + 4;
    for (const auto& line : lines) h += pdf_.measure(line, style(kBody, kInk), width - 16) + 2;
    return h + 6;
  }

  void panel(double x, double width, double height, std::string_view title,
             const std::vector<std::string>& lines, bool first_bold) {
    // Draws at y_ without moving it; parties advances the cursor by the shared height.
    pdf_.fill_rect(x, y_, width, height, kPanel);
    pdf_.stroke_rect(x, y_, width, height, kRule);
    pdf_.fill_rect(x, y_, 2.5, height, main_);
    double y = y_ + 8;
    y += pdf_.text(x + 8, y, width - 16, title, style(7, main_, true)) + 4;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      y += pdf_.text(x + 8, y, width - 16, lines[i], style(kBody, kInk, first_bold && i == 0)) + 2;
    }
  }

  void parties() {
    std::vector<std::string> customer{or_default(d_.nom_client, "CLIENT DE PASSAGE"),
                                      "Contact : " + or_default(d_.numero_client, "Non spécifié")};
    // The customer address line is added only when the address is not blank.
    if (d_.adresse_client.find_first_not_of(" \t") != std::string::npos) {
      customer.push_back("Adresse : " + d_.adresse_client);
    }
    std::vector<std::string> terms{"Moyen de paiement : " +
                                   payment_label(d_.moyen_paiement, d_.statut)};
    const CashTaken cash = cash_taken(d_);
    // The received and change lines appear only when positive, so a credit sale never shows
    // change.
    if (cash.received > 0) terms.push_back("Montant reçu : " + money(cash.received));
    if (cash.change > 0) terms.push_back("Monnaie rendue : " + money(cash.change));
    terms.push_back("Devise : FCFA (Zone UEMOA)");

    const double gap = 12;
    const double width = (pdf_.content_width() - gap) / 2;
    // Both panels take the taller height so their boxes line up.
    const double height = std::max(panel_height(width, customer), panel_height(width, terms));
    panel(pdf_.left(), width, height, "FACTURÉ À (CLIENT)", customer, true);
    panel(pdf_.left() + width + gap, width, height, "MODALITÉS DE RÈGLEMENT", terms, false);
    y_ += height + 14;
  }

  void table_header() {
    const double h = 18;
    pdf_.fill_rect(pdf_.left(), y_, pdf_.content_width(), h, main_);
    double x = pdf_.left();
    for (const Column& c : columns_) {
      pdf_.text(x + 4, y_ + 5, c.width - 8, c.title, style(7.5, kWhite, true, c.align));
      x += c.width;
    }
    y_ += h;
  }

  void lines() {
    // lines draws the header band here and again at the top of each continued page.
    table_header();
    const double pad = 5;
    for (std::size_t i = 0; i < d_.lignes.size(); ++i) {
      const invoices::InvoiceLine& line = d_.lignes[i];
      const std::string cells[] = {"#" + std::to_string(i + 1), line.nom_produit,
                                   quantity(line.quantite), group_thousands(line.prix_unitaire),
                                   group_thousands(line.montant)};
      // The row height is the tallest cell plus 5 points above and below. The designation and
      // total columns are measured bold, as they are drawn, so the height matches the text.
      double h = 0;
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        h = std::max(
            h, pdf_.measure(cells[c], style(kBody, kInk, c == 1 || c == 4), columns_[c].width - 8));
      }
      h += 2 * pad;
      // A row is never split: it moves whole to the next page, under the header again.
      if (y_ + h > limit()) {
        next_page();
        table_header();
      }
      // Every other row is tinted, starting from the second (indexes 1, 3, 5…).
      if (i % 2 == 1) pdf_.fill_rect(pdf_.left(), y_, pdf_.content_width(), h, kPanel);
      double x = pdf_.left();
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        pdf_.text(x + 4, y_ + pad, columns_[c].width - 8, cells[c],
                  style(kBody, c == 0 ? kMuted : kInk, c == 1 || c == 4, columns_[c].align));
        x += columns_[c].width;
      }
      y_ += h;
      pdf_.line(pdf_.left(), y_, pdf_.right(), y_, kRule);
    }
    y_ += 14;
  }

  struct TotalRow {
    std::string label;
    std::string value;
    bool bold = false;
  };

  // Net is the sale total after discount, so the gross subtotal adds the discount back: net 9000
  // with discount 1000 shows 10000 gross. When something is owed, the amount already settled is
  // net minus the remainder: net 9000 with 4000 left gives 5000.
  std::vector<TotalRow> totals() const {
    const std::int64_t net = d_.montant_total;
    std::vector<TotalRow> rows{{"Sous-Total Brut :", money(net + d_.montant_remis)}};
    if (d_.montant_remis > 0) {
      rows.push_back({"Remise Commerciale (-) :", "- " + money(d_.montant_remis)});
    }
    rows.push_back({"Montant Net Vente :", money(net), true});
    if (d_.montant_avance > 0) {
      rows.push_back({"Avance Initiale Payée (-) :", "- " + money(d_.montant_avance)});
    }
    if (!settled_) rows.push_back({"Total Déjà Réglé :", money(net - d_.montant_restant)});
    return rows;
  }

  void closing() {
    const double gap = 16;
    const double right_width = 230;
    const double left_width = pdf_.content_width() - right_width - gap;
    const std::string conditions[] = {
        "Les marchandises vendues ne sont ni reprises ni échangées après 48h. Propriété des "
        "biens réservée jusqu'au complet encaissement.",
        "Régime fiscal : Exonération de TVA selon réglementation UEMOA / Commerce de détail."};
    const TextStyle small = style(7.5, kMuted);
    // The conditions panel height follows the drawing below: 8 points above the heading, the
    // heading plus 4, each paragraph plus 4, and 4 at the bottom.
    double left_h = 8 + pdf_.measure("X", style(7.5, kInk, true), left_width) + 4;
    for (const auto& text : conditions) left_h += pdf_.measure(text, small, left_width - 16) + 4;
    left_h += 4;

    const auto rows = totals();
    const double row_h = 14;
    const double final_h = 22;
    // The totals column holds 14 points per row, a 4-point gap and the 22-point final band.
    const double right_h = rows.size() * row_h + 4 + final_h;

    const double signatures_h = 74;
    const double block_h = std::max(left_h, right_h);
    // Conditions and totals move together to a new page when the taller of the two would cross the
    // limit.
    if (y_ + block_h > limit()) next_page();

    // Conditions.
    const double top = y_;
    pdf_.fill_rect(pdf_.left(), top, left_width, left_h, kPanel);
    pdf_.stroke_rect(pdf_.left(), top, left_width, left_h, kRule);
    double y = top + 8;
    y += pdf_.text(pdf_.left() + 8, y, left_width - 16,
                   "Conditions & Garantie :", style(7.5, kInk, true)) +
         4;
    for (const auto& text : conditions) {
      y += pdf_.text(pdf_.left() + 8, y, left_width - 16, text, small) + 4;
    }

    // Totals.
    const double x = pdf_.right() - right_width;
    y = top;
    for (const TotalRow& row : rows) {
      pdf_.text(x, y + 2, right_width * 0.55, row.label, style(kBody, kMuted, row.bold));
      pdf_.text(x + right_width * 0.45, y + 2, right_width * 0.55, row.value,
                style(kBody, kInk, row.bold, Align::right));
      y += row_h;
      pdf_.line(x, y - 1, pdf_.right(), y - 1, kRule);
    }
    y += 4;
    const bool owed = !settled_;
    // When something is owed, the final band is red and shows the remainder; otherwise it uses the
    // shop colour and shows the net total.
    pdf_.fill_rect(x, y, right_width, final_h, owed ? kOwedInk : main_);
    pdf_.text(x + 8, y + 6, right_width * 0.5,
              owed ? "Reste à Payer (Solde Dû)" : "Net Encaissé (Comptant)",
              style(kBody, kWhite, true));
    pdf_.text(x + right_width * 0.4, y + 5, right_width * 0.6 - 8,
              money(owed ? d_.montant_restant : d_.montant_total),
              style(10, kWhite, true, Align::right));
    // The cursor resumes 14 points under the taller of the two columns.
    y_ = top + block_h + 14;

    // Signatures at the foot of the page.
    if (y_ + signatures_h > limit()) next_page();
    // The signature boxes are anchored to the bottom of the usable page, not to the cursor; a new
    // page is opened first only when the cursor is already within 74 points of the limit. The
    // cursor is not advanced afterwards.
    const double sig_top = limit() - signatures_h;
    const double sig_gap = 24;
    const double sig_w = (pdf_.content_width() - sig_gap) / 2;
    const std::string_view labels[] = {"Pour la Boutique (Cachet & Signature)",
                                       "Pour le Client (Bon pour accord & Réception)"};
    for (int i = 0; i < 2; ++i) {
      const double sx = pdf_.left() + i * (sig_w + sig_gap);
      // Each box is 68 points tall, leaving 6 points free above the limit.
      pdf_.stroke_rect(sx, sig_top, sig_w, signatures_h - 6, kRule, 0.8);
      pdf_.text(sx + 8, sig_top + 6, sig_w - 16, labels[i],
                style(7.5, kMuted, true, Align::centre));
    }
  }

  PdfCanvas pdf_;
  // This is a reference, so the invoice data must outlive the layout, as it does inside
  // render_invoice.
  const invoices::InvoiceData& d_;
  Rgb main_, second_;
  std::string numero_, date_, edited_;
  bool settled_ = true;
  std::vector<Column> columns_;
  double y_ = 0;
};

}  // namespace

std::string invoice_number_of(const invoices::InvoiceData& invoice) {
  // A stored number wins. Otherwise the number is built from the invoice year and the sale id,
  // with year 0 when the date is unreadable: no date with id 42 gives "FAC-0000-00042".
  if (!invoice.numero.empty()) return invoice.numero;
  const auto at = parse_instant(invoice.date_facture);
  return invoice_number(at ? at->year : 0, invoice.vente_id);
}

std::string render_invoice(TextEngine& text, const invoices::InvoiceData& invoice) {
  // Each call builds a fresh layout, so no page state carries over from one invoice to the next.
  return InvoiceLayout(text, invoice).render();
}

}  // namespace tobaro::documents
