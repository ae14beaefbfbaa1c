/*
 * Imports products from an uploaded spreadsheet file in two phases. The first phase never touches
 * the database. It decodes the bytes to UTF-8, splits them into records, matches the header to the
 * import template or the stock export, and parses every data line into a Row; any fault refuses
 * the whole file. The second phase runs inside one write transaction. Each row is matched to a
 * live product by folded reference, otherwise by folded name, and the product is then inserted,
 * updated or left alone. Stock changes are recorded as movements. Rows refused for price rights
 * are thrown from inside the write once every row has been tried.
 */
#include "modules/catalog/import_service.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include "domain/refusal.hpp"
#include "modules/catalog/category_repository.hpp"
#include "modules/catalog/csv_reader.hpp"
#include "modules/catalog/product_encoding.hpp"
#include "modules/catalog/product_repository.hpp"
#include "modules/catalog/stock_movements.hpp"
#include "util/decimal.hpp"
#include "util/text_key.hpp"

namespace tobaro::catalog {
namespace {

// The template header must list exactly these names in this order, after trimming and ASCII
// lower-casing.
constexpr std::array<std::string_view, 7> kColumns{
    "nom", "reference", "prix_achat", "prix_vente", "prix_master", "quantite", "description"};
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kMaxReferenceLength = 100;
constexpr std::size_t kMaxDescriptionLength = 2000;
// How many line faults the answer lists in its `error` text (all are in `lignes`).
constexpr std::size_t kFaultsInText = 5;
// Reading stops once this many faults are gathered. One line can add several faults, so the list
// may end a little past this count.
constexpr std::size_t kMaxFaults = 200;

// Strips only spaces and tabs. A no-break space at either end stays part of the text.
std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// The export puts an apostrophe before a text a spreadsheet would run as a formula ("=",
// "+", "-", "@"); read back, the text is the product's own again.
std::string without_formula_guard(std::string text) {
  // For example, "'=SUM" reads back as "=SUM". A lone "'" or "'abc" is kept as it is.
  if (text.size() >= 2 && text[0] == '\'' &&
      std::string_view("=+-@\t\r").find(text[1]) != std::string_view::npos) {
    text.erase(0, 1);
  }
  return text;
}

// Bytes outside A to Z are left untouched, so an accented capital such as É stays upper case and
// will not match the lower-case stock export header.
std::string ascii_lower(std::string text) {
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return text;
}

std::size_t utf8_length(std::string_view text) {
  // Counts every byte that is not a UTF-8 continuation byte, which gives the code points of valid
  // text; "é" is two bytes but counts as one.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

// The digits of a spreadsheet number with its group separators taken out: ASCII blanks,
// U+00A0 and U+202F. The decimal comma becomes a point.
std::optional<std::string> plain_number(std::string_view text) {
  // For example, "1 250,50" becomes "1250.50", while "1.250,5" becomes "1.250.5" and is refused
  // because it holds two points.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == ' ' || ch == '\t') continue;
    // These two bytes are U+00A0 in UTF-8; the index skips the second one.
    if (text.substr(i, 2) == "\xC2\xA0") {
      ++i;
      continue;
    }
    if (text.substr(i, 3) == "\xE2\x80\xAF") {
      i += 2;
      continue;
    }
    if (ch == ',') {
      out += '.';
    } else if ((ch >= '0' && ch <= '9') || ch == '.') {
      out += ch;
    } else {
      return std::nullopt;  // signs, letters, currency words: not a plain figure
    }
  }
  // Whitespace alone gives an empty result and is refused, like a figure with more than one
  // decimal point.
  if (out.empty() || std::count(out.begin(), out.end(), '.') > 1) return std::nullopt;
  return out;
}

// The two layouts a file may have: the import template's, and the catalogue's own stock
// export, so that an exported file can be corrected in a spreadsheet and sent back.
enum class Layout { template_columns, stock_export };

// One accepted data line: the prices as whole numbers and the quantity in thousandths. The line
// number is kept so that refusals during the write can name it.
struct Row {
  std::size_t ligne = 0;
  std::string nom;
  std::string reference;
  std::int64_t prix_achat = 0;
  std::int64_t prix_vente = 0;
  std::int64_t quantite = 0;  // thousandths
  // Absent from the stock export: an existing product keeps its own, and its category.
  std::optional<std::int64_t> prix_master;
  std::optional<std::string> description;
  // Set for stock export rows, so an update leaves the product in its own category. A new product
  // is still filed under the chosen one.
  bool keeps_category = false;
};

// The stock export's header, as the catalogue screen writes it (the unit in the fourth
// column varies with the shop's nature).
bool is_stock_export(const std::vector<std::string>& names) {
  // The names arrive trimmed and lower-cased. Only the first six of the ten columns are checked,
  // and the fourth only by its prefix.
  return names.size() == 10 && names[0] == "référence" && names[1] == "désignation" &&
         names[2] == "catégorie" && names[3].rfind("stock actuel", 0) == 0 &&
         names[4] == "prix achat (fcfa)" && names[5] == "prix vente (fcfa)";
}

constexpr std::string_view kNoReferencePrefix = "#PROD-";

// The header's fault, or empty when it is one of the two layouts (then in `layout`).
std::string header_fault(const std::vector<std::string>& cells, Layout& layout) {
  // The names are normalised once here and reused for every comparison and message below.
  std::vector<std::string> names;
  for (const std::string& cell : cells) names.push_back(ascii_lower(trim(cell)));
  const std::vector<std::string> expected(kColumns.begin(), kColumns.end());
  // The layout is set to the template first, so it stays so unless the export header matches.
  layout = Layout::template_columns;
  if (names == expected) return {};
  if (is_stock_export(names)) {
    layout = Layout::stock_export;
    return {};
  }
  std::string detail;
  // A single cell means the line held no separator that was detected, as happens with a
  // tab-separated file.
  if (names.size() == 1) {
    detail = "Séparateur non reconnu : utilisez le point-virgule (;).";
  } else {
    std::vector<std::string> missing;
    std::vector<std::string> extra;
    for (const std::string& name : expected) {
      if (std::find(names.begin(), names.end(), name) == names.end()) missing.push_back(name);
    }
    for (const std::string& name : names) {
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
        extra.push_back(name.empty() ? "(vide)" : name);
      }
    }
    if (!missing.empty()) {
      detail += fmt::format("Colonne{} manquante{} : {}.", missing.size() > 1 ? "s" : "",
                            missing.size() > 1 ? "s" : "", fmt::join(missing, ", "));
    }
    if (!extra.empty()) {
      if (!detail.empty()) detail += ' ';
      detail += fmt::format("Colonne{} en trop : {}.", extra.size() > 1 ? "s" : "",
                            fmt::join(extra, ", "));
    }
    // Reached when no name is missing and none is extra, that is, the right names in another order
    // or with one of them repeated.
    if (detail.empty()) detail = "Les colonnes ne sont pas dans l'ordre attendu.";
  }
  return fmt::format("En-têtes incorrects. Format attendu : {}. {}", texts::kImportColumns, detail);
}

// One data line read into a row, or its faults.
std::optional<Row> read_row(const CsvRecord& record, Layout layout,
                            std::vector<ImportFault>& faults) {
  // Faults already in the list belong to earlier lines; only growth past this count refuses this
  // row.
  const std::size_t before = faults.size();
  const auto fault = [&](std::string text) { faults.push_back({record.line, std::move(text)}); };
  const bool exported = layout == Layout::stock_export;
  const std::size_t columns = exported ? 10 : kColumns.size();
  // The template's description may be left off the end of the line.
  const std::size_t fewest = exported ? 6 : kColumns.size() - 1;
  // For example, a template line of 8 cells gives "8 colonne(s) au lieu de 7." and no other check
  // is made on it.
  if (record.cells.size() < fewest || record.cells.size() > columns) {
    fault(fmt::format("{} colonne(s) au lieu de {}.", record.cells.size(), columns));
    return std::nullopt;
  }
  // A column the line leaves off reads as an empty string.
  const auto cell = [&](std::size_t i) {
    return i < record.cells.size() ? trim(record.cells[i]) : std::string();
  };
  // Columns of each layout: name, reference, purchase, selling, wholesale, quantity, notes.
  const std::size_t at_nom = exported ? 1 : 0;
  const std::size_t at_reference = exported ? 0 : 1;
  const std::size_t at_achat = exported ? 4 : 2;
  const std::size_t at_vente = exported ? 5 : 3;
  const std::size_t at_quantite = exported ? 3 : 5;
  Row row;
  row.ligne = record.line;
  row.nom = without_formula_guard(cell(at_nom));
  row.reference = without_formula_guard(cell(at_reference));
  if (exported) {
    // The export writes "#PROD-" and the id for a product without reference.
    if (row.reference.rfind(kNoReferencePrefix, 0) == 0) row.reference.clear();
    row.keeps_category = true;
  } else {
    // The description is always set for template rows, even when the column is absent, so an empty
    // cell replaces an existing product's description with "".
    row.description = without_formula_guard(cell(6));
  }
  if (row.nom.empty()) fault("le nom du produit est obligatoire.");
  // Length is measured in code points, not bytes.
  if (utf8_length(row.nom) > kMaxNameLength) {
    fault(fmt::format("le nom ne doit pas dépasser {} caractères.", kMaxNameLength));
  }
  if (utf8_length(row.reference) > kMaxReferenceLength) {
    fault(fmt::format("la référence ne doit pas dépasser {} caractères.", kMaxReferenceLength));
  }
  if (row.description && utf8_length(*row.description) > kMaxDescriptionLength) {
    fault(fmt::format("la description ne doit pas dépasser {} caractères.", kMaxDescriptionLength));
  }
  const auto money = [&](std::size_t i, std::string_view column, std::int64_t& into) {
    const std::string text = cell(i);
    // An empty cell leaves the target at its starting value of 0.
    if (text.empty()) return;  // an empty price is 0
    const auto value = parse_sheet_money(text);
    if (!value || *value > kMaxPrice) {
      fault(fmt::format("{} « {} » n'est pas un montant valide (nombre entier de FCFA, 0 ou plus).",
                        column, text));
    } else {
      into = *value;
    }
  };
  money(at_achat, "prix_achat", row.prix_achat);
  money(at_vente, "prix_vente", row.prix_vente);
  if (!exported) {
    std::int64_t prix_master = 0;
    // prix_master is always set for template rows, so an empty cell writes 0 over an existing
    // product's wholesale price rather than keeping it.
    money(4, "prix_master", prix_master);
    row.prix_master = prix_master;
  }
  const std::string quantite = cell(at_quantite);
  if (!quantite.empty()) {
    // The export shows a stock below zero (sales recorded offline) as it is.
    const bool negative = exported && quantite.front() == '-';
    const auto value = parse_sheet_quantity(negative ? quantite.substr(1) : quantite);
    // The bound is in thousandths: kMaxQuantityUnits whole units times kThousandth.
    if (!value || *value > kMaxQuantityUnits * util::kThousandth) {
      fault(fmt::format("quantite « {} » n'est pas une quantité valide (nombre, 0 ou plus).",
                        quantite));
    } else {
      row.quantite = negative ? -*value : *value;
    }
  }
  // Every fault of the line has already been recorded before the row is dropped, so the answer
  // lists them all.
  if (faults.size() != before) return std::nullopt;
  return row;
}

// The live products of the shop, findable by folded reference and by folded name.
struct Known {
  std::int64_t id = 0;
  std::int64_t categorie_id = 0;
  std::string nom;
  std::string reference;
  std::string description;
  std::int64_t prix_detail = 0;
  std::int64_t prix_master = 0;
  std::int64_t prix_vente = 0;
  std::int64_t prix_achat = 0;
  std::int64_t quantite = 0;
  std::optional<std::string> image;
  std::optional<std::string> config;
  std::optional<std::string> date_achat;
};

struct Catalogue {
  std::vector<Known> products;
  std::unordered_map<std::string, std::size_t> by_reference;
  std::unordered_map<std::string, std::size_t> by_name;

  // emplace keeps an existing key, so the first product added under a key stays its match. Empty
  // references are stored too, but find never looks them up.
  void add(Known known) {
    const std::size_t at = products.size();
    // The first product of a key wins, as the lookup elsewhere takes the oldest.
    by_reference.emplace(util::text_key(known.reference), at);
    by_name.emplace(util::text_key(known.nom), at);
    products.push_back(std::move(known));
  }
  // The returned pointer points into products. A later add can reallocate the vector, so the
  // pointer must not be kept past the row being handled.
  Known* find(const Row& row) {
    const std::string reference = util::text_key(row.reference);
    // A reference that matches no product still falls through to the name. A row with a new
    // reference but a known name therefore updates that product and gives it the new reference.
    if (!reference.empty()) {
      if (const auto it = by_reference.find(reference); it != by_reference.end()) {
        return &products[it->second];
      }
    }
    if (const auto it = by_name.find(util::text_key(row.nom)); it != by_name.end()) {
      return &products[it->second];
    }
    return nullptr;
  }
};

Catalogue load_catalogue(db::Connection& c, std::int64_t boutique_id) {
  Catalogue catalogue;
  std::vector<ProductRow> rows;
  scan_products(c, boutique_id, ProductState::live,
                [&](const ProductRow& p) { rows.push_back(p); });
  // Oldest first, so that the first of two same-named products is the one matched.
  std::reverse(rows.begin(), rows.end());
  for (ProductRow& p : rows) {
    catalogue.add(Known{.id = p.id,
                        .categorie_id = p.categorie_id,
                        .nom = std::move(p.nom),
                        .reference = std::move(p.reference),
                        .description = std::move(p.description),
                        .prix_detail = p.prix_detail,
                        .prix_master = p.prix_master,
                        .prix_vente = p.prix_vente,
                        .prix_achat = p.prix_achat,
                        .quantite = p.quantite,
                        .image = std::move(p.image),
                        .config = std::move(p.config),
                        .date_achat = std::move(p.date_achat)});
  }
  return catalogue;
}

std::string faults_text(const std::vector<ImportFault>& faults) {
  std::string text;
  for (std::size_t i = 0; i < faults.size() && i < kFaultsInText; ++i) {
    if (!text.empty()) text += ' ';
    text += faults[i].ligne > 0 ? fmt::format("Ligne {} : {}", faults[i].ligne, faults[i].raison)
                                : faults[i].raison;
  }
  if (faults.size() > kFaultsInText) {
    text += fmt::format(" … et {} autre(s) ligne(s) refusée(s).", faults.size() - kFaultsInText);
  }
  return text + " Aucun produit n'a été importé.";
}

}  // namespace

std::optional<std::int64_t> parse_sheet_money(std::string_view text) {
  const auto plain = plain_number(text);
  if (!plain) return std::nullopt;
  // Group separators and the decimal comma are removed first, so "1 500" parses as 1500; the
  // result is whatever util::parse_whole gives.
  return util::parse_whole(*plain);
}

std::optional<std::int64_t> parse_sheet_quantity(std::string_view text) {
  const auto plain = plain_number(text);
  if (!plain) return std::nullopt;
  // Reads the same spreadsheet forms as prices, but into thousandths through
  // util::parse_thousandths.
  return util::parse_thousandths(*plain);
}

ImportSummary ImportService::import(const domain::AuthContext& caller, std::int64_t boutique_id,
                                    std::int64_t categorie_id, std::string_view file) {
  const DecodedText decoded = decode_spreadsheet_text(file);
  // A file of only blanks and line breaks is treated the same as an empty file.
  if (decoded.text.find_first_not_of(" \t\r\n") == std::string::npos) {
    throw ImportRefused(std::string(texts::kImportFailed), std::string(texts::kImportEmpty));
  }
  // The separator is taken from the first line of the decoded text, the same line that holds the
  // header.
  const CsvTable table = read_csv(decoded.text, detect_separator(decoded.text));
  // A structural CSV fault refuses the file as one line fault, with the line where the fault was
  // found.
  if (table.error_line) {
    throw ImportRefused(std::string(texts::kImportFormat),
                        fmt::format("Ligne {} : {}. Aucun produit n'a été importé.",
                                    *table.error_line, table.error),
                        {{*table.error_line, table.error}});
  }
  if (table.records.empty()) {
    throw ImportRefused(std::string(texts::kImportFailed), std::string(texts::kImportEmpty));
  }
  Layout layout = Layout::template_columns;
  // The first record is the header; it also fixes how the data lines are read.
  if (const std::string fault = header_fault(table.records.front().cells, layout); !fault.empty()) {
    throw ImportRefused(std::string(texts::kImportFormat), fault);
  }

  std::vector<ImportFault> faults;
  std::vector<Row> rows;
  rows.reserve(table.records.size());
  // The header at index 0 is skipped.
  for (std::size_t i = 1; i < table.records.size() && faults.size() < kMaxFaults; ++i) {
    if (auto row = read_row(table.records[i], layout, faults)) rows.push_back(std::move(*row));
  }
  // Any line fault refuses the whole file before the database is touched.
  if (!faults.empty()) {
    throw ImportRefused(std::string(texts::kImportFailed), faults_text(faults), faults);
  }
  if (rows.empty()) {
    throw ImportRefused(std::string(texts::kImportFailed),
                        "Le fichier ne contient aucun produit après la ligne d'en-tête.");
  }

  // The permissions are read once, outside the transaction, and apply to every row.
  const bool may_change_prices = caller.has(domain::Permission::can_change_prices);
  const bool sees_costs = caller.has(domain::Permission::can_view_margins);
  return db_.write([&](db::Connection& c) {
    // The category is checked inside the write, so it still exists when products are filed under
    // it. This is a plain Refusal, not an ImportRefused.
    if (!find_category(c, boutique_id, categorie_id)) {
      throw domain::Refusal(422, std::string(texts::kImportCategory),
                            domain::Json{{"categorie_id", {std::string(texts::kImportCategory)}}});
    }
    // Loaded once per import. New rows are added to it, and matched rows update it as they go.
    Catalogue catalogue = load_catalogue(c, boutique_id);
    ImportSummary summary;
    summary.converted = decoded.converted;
    std::vector<ImportFault> refused;
    for (const Row& row : rows) {
      Known* known = catalogue.find(row);
      // A new product takes every value from its row. The cost and price permission checks below
      // apply only to existing products.
      if (!known) {
        const std::int64_t id =
            insert_product(c, NewProduct{.boutique_id = boutique_id,
                                         .fields = {.categorie_id = categorie_id,
                                                    .nom = row.nom,
                                                    .reference = row.reference,
                                                    .description = row.description.value_or(""),
                                                    .prix_detail = row.prix_vente,
                                                    .prix_master = row.prix_master.value_or(0)},
                                         .prix_vente = row.prix_vente,
                                         .prix_achat = row.prix_achat,
                                         .created_by = caller.user_id});
        // The opening stock is recorded as a movement. A negative quantity, which only the export
        // allows, becomes a retrait of the absolute value; for example -3000 gives a retrait of
        // 3000.
        if (row.quantite != 0) {
          apply_stock_change(
              c, StockChange{.boutique_id = boutique_id,
                             .produit_id = id,
                             .type = row.quantite > 0 ? MovementType::ajout : MovementType::retrait,
                             .quantite = row.quantite > 0 ? row.quantite : -row.quantite,
                             .description = std::string(texts::kImportMovement),
                             .user_id = caller.user_id,
                             .source_type = "import",
                             .source_id = id});
        }
        // Added to the catalogue so that a later line with the same reference or name updates this
        // product instead of inserting it a second time.
        catalogue.add(Known{.id = id,
                            .categorie_id = categorie_id,
                            .nom = row.nom,
                            .reference = row.reference,
                            .description = row.description.value_or(""),
                            .prix_detail = row.prix_vente,
                            .prix_master = row.prix_master.value_or(0),
                            .prix_vente = row.prix_vente,
                            .prix_achat = row.prix_achat,
                            .quantite = row.quantite});
        ++summary.crees;
        continue;
      }

      // A user who does not see costs is shown none, so the file's cost is not his to set.
      const std::int64_t prix_achat = sees_costs ? row.prix_achat : known->prix_achat;
      const std::int64_t prix_master = row.prix_master.value_or(known->prix_master);
      const std::string& description = row.description ? *row.description : known->description;
      // The stock export keeps the product's category; the template moves the product to the
      // category chosen in the form.
      const std::int64_t category = row.keeps_category ? known->categorie_id : categorie_id;
      // prix_detail is compared with the file's selling price because both are written from that
      // single column.
      const bool prices_change =
          row.prix_vente != known->prix_vente || prix_achat != known->prix_achat ||
          prix_master != known->prix_master || row.prix_vente != known->prix_detail;
      // The row is recorded and skipped, so the remaining rows are still checked and every price
      // refusal is reported together.
      if (prices_change && !may_change_prices) {
        refused.push_back({row.ligne, fmt::format("les prix de « {} » changeraient : la "
                                                  "modification des prix demande "
                                                  "l'autorisation de changer les prix.",
                                                  known->nom)});
        continue;
      }
      // prix_master and prix_detail belong to the product fields, so they are compared here as
      // well as above. The selling and purchase prices are written separately, through
      // update_stock_prices.
      const bool fields_change =
          row.nom != known->nom || row.reference != known->reference ||
          description != known->description || category != known->categorie_id ||
          prix_master != known->prix_master || row.prix_vente != known->prix_detail;
      bool changed = false;
      if (fields_change) {
        // image, config and date_achat are taken from the loaded product, so the update writes
        // them back as they were.
        update_product(c, known->id,
                       ProductFields{.categorie_id = category,
                                     .nom = row.nom,
                                     .reference = row.reference,
                                     .description = description,
                                     .prix_detail = row.prix_vente,
                                     .prix_master = prix_master,
                                     .image = known->image,
                                     .config = known->config,
                                     .date_achat = known->date_achat});
        // The cached product is updated so a later line matching it compares against the new
        // values. The lookup maps keep their old keys, so that product is still found under its
        // former reference or name.
        known->description = description;
        known->nom = row.nom;
        known->reference = row.reference;
        known->categorie_id = category;
        known->prix_detail = row.prix_vente;
        known->prix_master = prix_master;
        changed = true;
      }
      if (row.prix_vente != known->prix_vente || prix_achat != known->prix_achat) {
        update_stock_prices(c, known->id, row.prix_vente, prix_achat);
        known->prix_vente = row.prix_vente;
        known->prix_achat = prix_achat;
        changed = true;
      }
      if (row.quantite != known->quantite) {
        // For example, a stock of 5000 with 3000 in the file gives a retrait of 2000.
        const std::int64_t difference = row.quantite - known->quantite;
        apply_stock_change(
            c, StockChange{.boutique_id = boutique_id,
                           .produit_id = known->id,
                           .type = difference < 0 ? MovementType::retrait : MovementType::ajout,
                           .quantite = difference < 0 ? -difference : difference,
                           .description = std::string(texts::kImportMovement),
                           .user_id = caller.user_id,
                           .source_type = "import",
                           .source_id = known->id});
        known->quantite = row.quantite;
        changed = true;
      }
      // A row counts as updated if any of the three writes ran; otherwise it counts as unchanged.
      if (changed) {
        ++summary.mis_a_jour;
      } else {
        ++summary.inchanges;
      }
    }
    // Thrown from inside the write once every row has been tried. The message says that no product
    // was imported.
    if (!refused.empty()) {
      throw ImportRefused(std::string(texts::kImportFailed), faults_text(refused), refused);
    }
    return summary;
  });
}

}  // namespace tobaro::catalog
