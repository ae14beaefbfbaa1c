/*
 * Draws a DayReportDocument as a PDF on A4: a shop heading, the report title and its day written
 * out in French, then each section as a tinted title band followed by label and value rows, the
 * remarks, and an edition stamp. A single cursor y walks down the page, advanced after most steps
 * by the height the canvas answers for the text drawn. A new page is opened whenever the next
 * block would reach 20 points above the bottom. The stamp is drawn once, at the end, on the page
 * in use.
 */
#include "modules/documents/day_report_layout.hpp"

#include <fmt/format.h>

#include <array>

namespace tobaro::documents {
namespace {

constexpr Rgb kInk{0.06, 0.09, 0.16};
constexpr Rgb kMuted{0.39, 0.45, 0.55};
constexpr Rgb kRule{0.89, 0.91, 0.94};
constexpr Rgb kPanel{0.97, 0.98, 0.99};
constexpr Rgb kMain{0.42, 0.23, 0.99};

const Margins kMargins{16 * kPointsPerMillimetre, 18 * kPointsPerMillimetre,
                       20 * kPointsPerMillimetre, 18 * kPointsPerMillimetre};

TextStyle style(double size, const Rgb& colour, bool bold = false, Align align = Align::left) {
  return TextStyle{.size = size, .bold = bold, .colour = colour, .align = align};
}

// "lundi 5 janvier 2025" of "2025-01-05".
std::string long_day(const std::string& day) {
  // The weekday table starts at Thursday because day 0 of the count below is 1970-01-01; index 4
  // gives Monday.
  static constexpr std::array<const char*, 7> kDays{"jeudi", "vendredi", "samedi",  "dimanche",
                                                    "lundi", "mardi",    "mercredi"};
  static constexpr std::array<const char*, 12> kMonths{
      "janvier", "février", "mars",      "avril",   "mai",      "juin",
      "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
  // Anything not exactly ten characters long, or with a month outside 1..12, is returned as given;
  // the day field is not range-checked.
  if (day.size() != 10) return day;
  const int y = std::stoi(day.substr(0, 4));
  const unsigned m = static_cast<unsigned>(std::stoi(day.substr(5, 2)));
  const unsigned d = static_cast<unsigned>(std::stoi(day.substr(8, 2)));
  if (m < 1 || m > 12) return day;
  // Days since 1970-01-01 (a Thursday), civil calendar.
  const int yy = y - (m <= 2 ? 1 : 0);
  // Years are counted from March, so January and February belong to the previous year yy; eras are
  // 400-year cycles of 146097 days, and yy - 399 makes the division round down for years before 0.
  const int era = (yy >= 0 ? yy : yy - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(yy - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long days = static_cast<long>(era) * 146097 + static_cast<long>(doe) - 719468;
  // The double modulo keeps the weekday in 0..6 for days before 1970, where days % 7 is negative.
  // Trace for 1970-01-01: yy 1969, era 4, yoe 369, doy 306, doe 135080, days 0, weekday 0,
  // "jeudi".
  const long weekday = ((days % 7) + 7) % 7;
  return fmt::format("{} {} {} {}", kDays[static_cast<std::size_t>(weekday)], d, kMonths[m - 1], y);
}

}  // namespace

std::string render_day_report(TextEngine& text, const DayReportDocument& doc) {
  PdfCanvas pdf(text, kA4Width, kA4Height, kMargins);
  pdf.set_title(doc.titre + " " + doc.jour);
  const double width = pdf.content_width();
  double y = pdf.top();
  // An empty shop name prints a default name instead.
  y += pdf.text(pdf.left(), y, width,
                doc.boutique_nom.empty() ? "TOBARO COMMERCE" : doc.boutique_nom,
                style(16, kMain, true));
  if (!doc.boutique_adresse.empty()) {
    y += pdf.text(pdf.left(), y + 2, width, doc.boutique_adresse, style(8, kMuted)) + 2;
  }
  y += pdf.text(
      pdf.left(), y, width,
      "Tél : " + (doc.boutique_telephone.empty() ? std::string("---") : doc.boutique_telephone),
      style(8, kMuted));
  y += 8;
  pdf.line(pdf.left(), y, pdf.right(), y, kMain, 1.2);
  y += 10;
  y += pdf.text(pdf.left(), y, width, doc.titre, style(14, kInk, true, Align::centre)) + 2;
  y += pdf.text(pdf.left(), y, width, long_day(doc.jour), style(10, kMuted, false, Align::centre));
  y += 14;

  // Labels take the left 65% of the width; values are right-aligned in the rest, less an 8-point
  // inset.
  const double label_width = width * 0.65;
  const double row_height = 15;
  for (const auto& section : doc.sections) {
    // A section moves to a new page when its band plus all its rows, or 80 points if that is less,
    // would not fit above bottom - 20; a longer section starts where it is and breaks between rows
    // below.
    const double needed = 22 + row_height * static_cast<double>(section.lignes.size());
    if (y + std::min(needed, 80.0) > pdf.bottom() - 20) {
      pdf.next_page();
      y = pdf.top();
    }
    pdf.fill_rect(pdf.left(), y, width, 18, kPanel);
    pdf.fill_rect(pdf.left(), y, 2.5, 18, kMain);
    pdf.text(pdf.left() + 8, y + 4, width - 16, section.titre, style(9, kMain, true));
    y += 22;
    for (const auto& [label, value] : section.lignes) {
      if (y + row_height > pdf.bottom() - 20) {
        pdf.next_page();
        y = pdf.top();
      }
      pdf.text(pdf.left() + 8, y, label_width, label, style(9, kInk));
      pdf.text(pdf.left() + label_width, y, width - label_width - 8, value,
               style(9, kInk, true, Align::right));
      // Each row takes 15 points: 12 down to its rule and 3 below it.
      y += row_height - 3;
      pdf.line(pdf.left() + 8, y, pdf.right() - 8, y, kRule, 0.4);
      y += 3;
    }
    y += 10;
  }
  if (!doc.notes.empty()) {
    // The remarks need 40 points free, otherwise they move to a new page.
    if (y + 40 > pdf.bottom() - 20) {
      pdf.next_page();
      y = pdf.top();
    }
    y += pdf.text(pdf.left(), y, width, "Remarques :", style(9, kInk, true)) + 2;
    y += pdf.text(pdf.left(), y, width, doc.notes, style(9, kInk)) + 8;
  }
  // The stamp sits 9 points above the bottom margin, independent of the cursor.
  pdf.text(pdf.left(), pdf.bottom() - 9, width,
           " DOCUMENT OFFICIEL TOBARO CLOUD • ÉDITÉ LE " + doc.edite_le + " ",
           style(6.5, kMuted, true, Align::centre));
  return pdf.finish();
}

}  // namespace tobaro::documents
