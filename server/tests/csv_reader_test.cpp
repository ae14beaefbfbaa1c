// The spreadsheet reader on its own: quoting, line ends, separators, encodings, and the
// number forms the import accepts. Each row of a table is a file a shop could send.
#include "modules/catalog/csv_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/catalog/import_service.hpp"

namespace tobaro::catalog {
namespace {

using Cells = std::vector<std::vector<std::string>>;

// One input file and the records read_csv must return for it; name also becomes the generated
// test's name through the lambda passed to INSTANTIATE_TEST_SUITE_P.
struct ReadCase {
  std::string name;
  std::string text;
  Cells cells;
  std::vector<std::size_t> lines;  // first line of each record
};

// gtest finds PrintTo by argument-dependent lookup, so a failing case is reported by its name
// instead of a byte dump of the struct.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class CsvReadTest : public ::testing::TestWithParam<ReadCase> {};

// Every case is read with ';' as the separator, and any reported error stops the case before cells
// or line numbers are compared.
TEST_P(CsvReadTest, ReadsCellsAndLines) {
  const ReadCase& c = GetParam();
  const CsvTable table = read_csv(c.text, ';');
  ASSERT_FALSE(table.error_line) << table.error;
  Cells cells;
  std::vector<std::size_t> lines;
  // Records are split into two parallel vectors so that a mismatch prints the whole expected and
  // actual table, not just the first differing record.
  for (const CsvRecord& record : table.records) {
    cells.push_back(record.cells);
    lines.push_back(record.line);
  }
  EXPECT_EQ(cells, c.cells);
  EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvReadTest,
    ::testing::Values(
        ReadCase{"plain_crlf", "a;b\r\nc;d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        ReadCase{"lf_without_final_newline", "a;b\nc;d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        ReadCase{"lone_cr", "a;b\rc;d\r", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        ReadCase{"separator_inside_quotes", "\"Riz; 25 kg\";x\n", {{"Riz; 25 kg", "x"}}, {1}},
        ReadCase{"doubled_quotes", "\"Écran 12\"\" LED\";x\n", {{"Écran 12\" LED", "x"}}, {1}},
        ReadCase{"line_break_inside_quotes_counts_lines",
                 "\"ligne un\r\nligne deux\";x\r\nsuite;y\r\n",
                 {{"ligne un\r\nligne deux", "x"}, {"suite", "y"}},
                 {1, 3}},
        ReadCase{"blank_lines_skipped_with_their_numbers",
                 "a;b\r\n\r\n   \r\nc;d\r\n",
                 {{"a", "b"}, {"c", "d"}},
                 {1, 4}},
        ReadCase{"empty_cells_and_trailing_separator", ";;x;\n", {{"", "", "x", ""}}, {1}},
        ReadCase{
            "quote_inside_plain_cell_kept", "Tuyau 3/4\" PVC;x\n", {{"Tuyau 3/4\" PVC", "x"}}, {1}},
        ReadCase{"blanks_around_quoted_cell", "  \"a;b\"  ;c\n", {{"a;b", "c"}}, {1}},
        ReadCase{"empty_quoted_cell", "\"\";x\n", {{"", "x"}}, {1}}),
    [](const auto& info) { return info.param.name; });

// An unclosed quote is reported at the line where the record began (2), not at the end of the
// text; text after a closing quote, as in "x"y, is also a fault at its own line.
TEST(CsvRead, FaultsNameTheirLine) {
  const CsvTable open = read_csv("a;b\r\nc;\"jamais fermé\r\nd;e\r\n", ';');
  ASSERT_TRUE(open.error_line);
  EXPECT_EQ(*open.error_line, 2u);
  EXPECT_EQ(open.error, "guillemet ouvert jamais fermé");

  const CsvTable after = read_csv("a;b\n\"x\"y;z\n", ';');
  ASSERT_TRUE(after.error_line);
  EXPECT_EQ(*after.error_line, 2u);
}

// Only the header line decides: commas in the later data row do not count, a separator inside
// quotes is ignored, and a header with no separator at all falls back to ';'.
TEST(CsvRead, SeparatorComesFromTheHeaderOutsideQuotes) {
  EXPECT_EQ(detect_separator("nom;reference;prix\n1,5;2,5;3,5"), ';');
  EXPECT_EQ(detect_separator("nom,reference,prix\n"), ',');
  EXPECT_EQ(detect_separator("\"a;b;c\",d,e\n"), ',');
  EXPECT_EQ(detect_separator("nom\n"), ';');
  // Reading with the detected ',' keeps the comma and the space inside the quoted cells.
  const CsvTable table = read_csv("nom,prix\n\"Riz, 25 kg\",\"1 500\"\n", ',');
  ASSERT_EQ(table.records.size(), 2u);
  EXPECT_EQ(table.records[1].cells, (std::vector<std::string>{"Riz, 25 kg", "1 500"}));
}

// Valid UTF-8 keeps converted false, and the BOM is dropped from the text either way.
TEST(SpreadsheetText, BomDroppedAndWindows1252Converted) {
  EXPECT_EQ(decode_spreadsheet_text("\xEF\xBB\xBF"
                                    "café")
                .text,
            "café");
  EXPECT_FALSE(decode_spreadsheet_text("\xEF\xBB\xBF"
                                       "café")
                   .converted);
  // "Mètre ruban – 5 m" and "Œuf" as a Windows program writes them.
  const DecodedText old = decode_spreadsheet_text(
      "M\xE8tre ruban \x96 5 m;\x8C"
      "uf");
  EXPECT_TRUE(old.converted);
  EXPECT_EQ(old.text, "Mètre ruban – 5 m;Œuf");
  // A UTF-8 sequence cut short is not UTF-8.
  EXPECT_TRUE(decode_spreadsheet_text("abc\xC3").converted);
  EXPECT_TRUE(decode_spreadsheet_text("\xC0\xAF").converted);  // overlong "/"
}

// Expected result of both parsers for one text; nullopt means the parser refuses it.
struct NumberCase {
  std::string text;
  std::optional<std::int64_t> money;
  std::optional<std::int64_t> quantity;  // thousandths
};

// Both parsers accept ordinary, no-break and narrow no-break spaces as digit groups and a comma or
// point as decimal mark; money only keeps a zero fraction ("1500,00" gives 1500), while quantity
// keeps three decimals ("12.5" gives 12500).
TEST(SpreadsheetNumbers, GroupsAndDecimalMarks) {
  const std::vector<NumberCase> cases{
      {"1500", 1500, 1500000},
      {"1 500", 1500, 1500000},
      {"1\xC2\xA0"
       "500",
       1500, 1500000},  // no-break space
      {"1\xE2\x80\xAF"
       "500",
       1500, 1500000},  // narrow no-break space
      {"1500,00", 1500, 1500000},
      {"1500,50", std::nullopt, 1500500},  // money is whole FCFA
      {"12.5", std::nullopt, 12500},
      {"0", 0, 0},
      {"-5", std::nullopt, std::nullopt},
      {"douze", std::nullopt, std::nullopt},
      {"1,5,0", std::nullopt, std::nullopt},
      {"1500 F", std::nullopt, std::nullopt},
      {"=1+1", std::nullopt, std::nullopt},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(parse_sheet_money(c.text), c.money) << c.text;
    EXPECT_EQ(parse_sheet_quantity(c.text), c.quantity) << c.text;
  }
}

}  // namespace
}  // namespace tobaro::catalog
