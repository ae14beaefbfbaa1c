#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tobaro::catalog {

// The text of an uploaded spreadsheet file as UTF-8: a leading byte-order mark is dropped;
// a file that is not valid UTF-8 is read as Windows-1252 (what the region's spreadsheet
// programs write by default) and converted.
struct DecodedText {
  std::string text;
  bool converted = false;  // read as Windows-1252
};
DecodedText decode_spreadsheet_text(std::string_view bytes);

// One record of the file and the line of the file it starts on (1 for the first line).
struct CsvRecord {
  std::size_t line = 0;
  std::vector<std::string> cells;
};

struct CsvTable {
  char separator = ';';
  std::vector<CsvRecord> records;  // blank lines left out
  // The first fault met (a quote left open, text after a closing quote), with its line.
  std::optional<std::size_t> error_line;
  std::string error;
};

// The separator of a file: ";" or ",", whichever the header line holds more of outside
// quotes (";" when tied or neither).
char detect_separator(std::string_view text);

// Reads delimited text: cells in double quotes may hold the separator, line breaks and quotes
// written twice; CR LF, LF and a lone CR all end a record. Stops at the first fault.
CsvTable read_csv(std::string_view text, char separator);

}  // namespace tobaro::catalog
