/*
 * Lays out a Report as a paged table on an A4 PdfCanvas, portrait or landscape. ReportLayout fixes
 * the column positions once from their weights. render then walks down the page with a running y_:
 * title block, header band, each row, then the notes. It breaks to a new page whenever the next
 * item would enter the strip reserved for the footer. Each break draws the footer of the page
 * being left, and render draws the last page's footer itself, so every page gets one.
 */
#include "modules/documents/report_layout.hpp"

#include <numeric>

namespace tobaro::documents {
namespace {

constexpr Rgb kInk{0.06, 0.09, 0.16};
constexpr Rgb kMuted{0.39, 0.45, 0.55};
constexpr Rgb kRule{0.89, 0.91, 0.94};
constexpr Rgb kHead{0.12, 0.16, 0.26};
constexpr Rgb kSection{0.93, 0.95, 0.98};
constexpr Rgb kTotal{0.86, 0.90, 0.96};
constexpr Rgb kWhite{1, 1, 1};

constexpr double kBody = 7.5;
constexpr double kPad = 3;
constexpr double kFootHeight = 14;

const Margins kMargins{14 * kPointsPerMillimetre, 12 * kPointsPerMillimetre,
                       16 * kPointsPerMillimetre, 12 * kPointsPerMillimetre};

class ReportLayout {
 public:
  ReportLayout(TextEngine& text, const Report& r)
      : pdf_(text, r.landscape ? kA4Height : kA4Width, r.landscape ? kA4Width : kA4Height,
             kMargins),
        r_(r) {
    const double total =
        std::accumulate(r.columns.begin(), r.columns.end(), 0.0,
                        [](double s, const ReportColumn& c) { return s + c.weight; });
    double x = pdf_.left();
    for (const ReportColumn& c : r.columns) {
      // Columns share content_width in proportion to weight, so weights 1, 2 and 1 over 500 points
      // give 125, 250 and 125. A zero total divides by 1 instead, which leaves every column zero
      // wide.
      const double w = pdf_.content_width() * c.weight / (total > 0 ? total : 1);
      xs_.push_back(x);
      widths_.push_back(w);
      x += w;
    }
  }

  std::string render() {
    pdf_.set_title(r_.title);
    y_ = pdf_.top();
    heading();
    table_header();
    for (const ReportRow& row : r_.rows) draw(row);
    // Notes break to a new page without repeating the table header, and each note has a 6 point
    // gap above it.
    for (const std::string& note : r_.notes) {
      const TextStyle st{.size = 8.5, .bold = true, .colour = kInk};
      const double h = pdf_.measure(note, st, pdf_.content_width());
      if (y_ + h + 6 > limit()) next_page(false);
      y_ += 6;
      y_ += pdf_.text(pdf_.left(), y_, pdf_.content_width(), note, st);
    }
    foot();
    return pdf_.finish();
  }

 private:
  // Rows and notes stop kFootHeight above the bottom margin. This leaves room for the footer text
  // drawn at bottom - 9 and its rule 3 points higher.
  double limit() const { return pdf_.bottom() - kFootHeight; }

  void heading() {
    y_ += pdf_.text(pdf_.left(), y_, pdf_.content_width(), r_.title,
                    TextStyle{.size = 15, .bold = true, .colour = kInk, .align = Align::centre});
    y_ += 3;
    y_ += pdf_.text(pdf_.left(), y_, pdf_.content_width(), r_.system_line,
                    TextStyle{.size = 8.5, .colour = kMuted, .align = Align::centre});
    y_ += 2;
    y_ += pdf_.text(pdf_.left(), y_, pdf_.content_width(), r_.shop_line,
                    TextStyle{.size = 8.5, .bold = true, .colour = kInk, .align = Align::centre});
    y_ += 8;
  }

  // The band is as tall as the tallest wrapped title, plus padding above and below.
  void table_header() {
    double h = 0;
    const TextStyle st{.size = kBody, .bold = true, .colour = kWhite};
    for (std::size_t i = 0; i < r_.columns.size(); ++i) {
      h = std::max(h, pdf_.measure(r_.columns[i].title, st, widths_[i] - 2 * kPad));
    }
    pdf_.fill_rect(pdf_.left(), y_, pdf_.content_width(), h + 2 * kPad, kHead);
    for (std::size_t i = 0; i < r_.columns.size(); ++i) {
      TextStyle cs = st;
      cs.align = r_.columns[i].align;
      pdf_.text(xs_[i] + kPad, y_ + kPad, widths_[i] - 2 * kPad, r_.columns[i].title, cs);
    }
    y_ += h + 2 * kPad;
  }

  // Rows other than plain lines are bold. The row height is that of its tallest wrapped cell.
  // Cells beyond the column count are ignored, and missing ones are left blank. A row that would
  // cross the limit moves whole to the next page, which repeats the header.
  void draw(const ReportRow& row) {
    const bool strong = row.kind != RowKind::line;
    double h = 0;
    for (std::size_t i = 0; i < row.cells.size() && i < widths_.size(); ++i) {
      const TextStyle st{
          .size = kBody, .bold = strong, .colour = kInk, .align = r_.columns[i].align};
      h = std::max(h, pdf_.measure(row.cells[i], st, widths_[i] - 2 * kPad));
    }
    h += 2 * kPad;
    if (y_ + h > limit()) next_page(true);
    if (row.kind == RowKind::section)
      pdf_.fill_rect(pdf_.left(), y_, pdf_.content_width(), h, kSection);
    if (row.kind == RowKind::subtotal || row.kind == RowKind::total) {
      pdf_.fill_rect(pdf_.left(), y_, pdf_.content_width(), h,
                     row.kind == RowKind::total ? kTotal : kSection);
    }
    for (std::size_t i = 0; i < row.cells.size() && i < widths_.size(); ++i) {
      const TextStyle st{
          .size = kBody, .bold = strong, .colour = kInk, .align = r_.columns[i].align};
      pdf_.text(xs_[i] + kPad, y_ + kPad, widths_[i] - 2 * kPad, row.cells[i], st);
    }
    y_ += h;
    pdf_.line(pdf_.left(), y_, pdf_.right(), y_, kRule, 0.4);
  }

  void foot() {
    // Reads the current page number, so on a page break it must run before pdf_.next_page advances
    // the count.
    const std::string text =
        r_.title + " • Page " + std::to_string(pdf_.page()) + " • Édité le " + r_.edite_le;
    const double y = pdf_.bottom() - 9;
    pdf_.line(pdf_.left(), y - 3, pdf_.right(), y - 3, kRule);
    pdf_.text(pdf_.left(), y, pdf_.content_width(), text,
              TextStyle{.size = 6.5, .colour = kMuted, .align = Align::centre});
  }

  void next_page(bool with_header) {
    foot();
    pdf_.next_page();
    y_ = pdf_.top();
    y_ += pdf_.text(pdf_.left(), y_, pdf_.content_width(), r_.title + " (suite)",
                    TextStyle{.size = 9, .bold = true, .colour = kInk});
    y_ += 6;
    if (with_header) table_header();
  }

  PdfCanvas pdf_;
  // Held by reference, so the Report must outlive the layout. It does in render_report, where the
  // temporary lives through render().
  const Report& r_;
  std::vector<double> xs_;
  std::vector<double> widths_;
  double y_ = 0;
};

}  // namespace

std::string render_report(TextEngine& text, const Report& report) {
  return ReportLayout(text, report).render();
}

}  // namespace tobaro::documents
