#pragma once

#include <string>
#include <vector>

#include "modules/documents/pdf_canvas.hpp"

namespace tobaro::documents {

// A printed statement of the books: title block, one table (its header repeated on every
// page), closing notes. Cells are already written as they should read.
struct ReportColumn {
  std::string title;
  double weight = 1;  // share of the table's width
  Align align = Align::left;
};

enum class RowKind { line, section, subtotal, total };

struct ReportRow {
  std::vector<std::string> cells;
  RowKind kind = RowKind::line;
};

struct Report {
  std::string title;        // "Balance Générale des Comptes"
  std::string system_line;  // "Système SYSCOHADA Révisé — UEMOA • Exercice 2026"
  std::string shop_line;    // "Boutique : … • Période : … au …"
  std::string edite_le;     // "dd/MM/yyyy HH:mm"
  std::vector<ReportColumn> columns;
  std::vector<ReportRow> rows;
  std::vector<std::string> notes;  // under the table: balance checks, totals in words
  bool landscape = false;
};

std::string render_report(TextEngine& text, const Report& report);

}  // namespace tobaro::documents
