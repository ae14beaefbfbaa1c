#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "domain/caller.hpp"

namespace tobaro::catalog {

namespace texts {
inline constexpr std::string_view kImportColumns =
    "nom;reference;prix_achat;prix_vente;prix_master;quantite;description";
inline constexpr std::string_view kImportFailed = "Échec de l'importation.";
inline constexpr std::string_view kImportFormat = "Le format du fichier CSV n'est pas conforme.";
inline constexpr std::string_view kImportEmpty = "Le fichier sélectionné est vide.";
inline constexpr std::string_view kImportMovement = "Import CSV";
inline constexpr std::string_view kImportCategory =
    "La catégorie choisie n'existe pas dans cette boutique.";
}  // namespace texts

// Largest file the import reads.
inline constexpr std::size_t kMaxImportBytes = 5 * 1024 * 1024;

struct ImportFault {
  std::size_t ligne = 0;  // line of the file; 0 for the file as a whole
  std::string raison;
};

// A file refused as a whole: nothing was imported. `message` leads, `error` explains.
class ImportRefused : public std::runtime_error {
 public:
  ImportRefused(std::string message, std::string error, std::vector<ImportFault> faults = {})
      : std::runtime_error(error),
        message_(std::move(message)),
        error_(std::move(error)),
        faults_(std::move(faults)) {}
  const std::string& message() const { return message_; }
  const std::string& error() const { return error_; }
  const std::vector<ImportFault>& faults() const { return faults_; }

 private:
  std::string message_;
  std::string error_;
  std::vector<ImportFault> faults_;
};

struct ImportSummary {
  std::size_t crees = 0;
  std::size_t mis_a_jour = 0;
  std::size_t inchanges = 0;
  bool converted = false;  // the file was read as Windows-1252
};

// The catalogue's product import: one product a line, matched with the shop's live products by
// reference, else by name; created, or updated with its stock set to the file's quantity.
// All or nothing: one refused line refuses the file, and the whole import is one transaction.
// Importing a file again changes nothing: unchanged products are not written and a stock
// already at the file's quantity gets no movement.
class ImportService {
 public:
  explicit ImportService(db::Database& db) : db_(db) {}

  // Throws ImportRefused (422) for a file it cannot take, Refusal for the category.
  ImportSummary import(const domain::AuthContext& caller, std::int64_t boutique_id,
                       std::int64_t categorie_id, std::string_view file);

 private:
  db::Database& db_;
};

// Numbers as spreadsheets write them: blanks, no-break spaces and thin spaces between digit
// groups, "," or "." as the decimal mark. Whole FCFA for money ("1 500", "1500,00"); a
// quantity in thousandths ("12,5"). nullopt for anything else, negatives included.
std::optional<std::int64_t> parse_sheet_money(std::string_view text);
std::optional<std::int64_t> parse_sheet_quantity(std::string_view text);

}  // namespace tobaro::catalog
