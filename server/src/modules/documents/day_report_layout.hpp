#pragma once

#include <string>
#include <utility>
#include <vector>

#include "modules/documents/pdf_canvas.hpp"

namespace tobaro::documents {

// A shop's day on one A4 page (or more): figures grouped in titled sections of label and
// amount, the closing remarks, the edition stamp. Plain texts: the caller formats amounts.
struct DayReportDocument {
  std::string boutique_nom;
  std::string boutique_adresse;
  std::string boutique_telephone;
  std::string titre;     // "RAPPORT JOURNALIER", "RAPPORT DE CLÔTURE DE CAISSE"
  std::string jour;      // "YYYY-MM-DD"
  std::string edite_le;  // "15/12/2026 à 21:40"
  struct Section {
    std::string titre;
    std::vector<std::pair<std::string, std::string>> lignes;
  };
  std::vector<Section> sections;
  std::string notes;
};

std::string render_day_report(TextEngine& text, const DayReportDocument& doc);

}  // namespace tobaro::documents
