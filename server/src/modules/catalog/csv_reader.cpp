#include "modules/catalog/csv_reader.hpp"

#include <array>
#include <cstdint>

namespace tobaro::catalog {
namespace {

// Windows-1252 bytes 0x80 to 0x9F; the other high bytes are the same code points as Latin-1.
// Unassigned bytes become U+FFFD.
constexpr std::array<char32_t, 32> kWindows1252High{
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace

DecodedText decode_spreadsheet_text(std::string_view bytes) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
  if (valid_utf8(bytes)) return DecodedText{std::string(bytes), false};
  DecodedText out{std::string(), true};
  out.text.reserve(bytes.size() + bytes.size() / 8);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.text += ch;
    } else if (b < 0xA0) {
      append_utf8(out.text, kWindows1252High[b - 0x80]);
    } else {
      append_utf8(out.text, b);
    }
  }
  return out;
}

char detect_separator(std::string_view text) {
  std::size_t semicolons = 0;
  std::size_t commas = 0;
  bool quoted = false;
  for (const char ch : text) {
    if (ch == '"') {
      quoted = !quoted;
    } else if (!quoted && (ch == '\n' || ch == '\r')) {
      break;
    } else if (!quoted && ch == ';') {
      ++semicolons;
    } else if (!quoted && ch == ',') {
      ++commas;
    }
  }
  return commas > semicolons ? ',' : ';';
}

CsvTable read_csv(std::string_view text, char separator) {
  // States of the reader: at the start of a cell, inside a plain cell, inside quotes, or just
  // after a quote met inside quotes (the end of the cell, or the first of two quotes).
  enum class State { cell_start, plain, quoted, quote_in_quoted };
  CsvTable table;
  table.separator = separator;
  State state = State::cell_start;
  std::size_t line = 1;
  CsvRecord record{1, {}};
  std::string cell;

  const auto end_cell = [&] {
    record.cells.push_back(std::move(cell));
    cell.clear();
  };
  const auto end_record = [&](std::size_t next_line) {
    end_cell();
    // A blank line reads as one empty cell: it is no record.
    const bool blank =
        record.cells.size() == 1 && record.cells[0].find_first_not_of(" \t") == std::string::npos;
    if (!blank) table.records.push_back(std::move(record));
    record = CsvRecord{next_line, {}};
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const bool newline = ch == '\n' || ch == '\r';
    // CR LF is one line end.
    const auto skip_lf = [&] {
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    };
    switch (state) {
      case State::cell_start:
      case State::plain:
        if (ch == separator) {
          end_cell();
          state = State::cell_start;
        } else if (newline) {
          skip_lf();
          ++line;
          end_record(line);
          state = State::cell_start;
        } else if (ch == '"' && state == State::cell_start &&
                   cell.find_first_not_of(' ') == std::string::npos) {
          cell.clear();  // blanks before an opening quote are layout, not content
          state = State::quoted;
        } else {
          // A quote inside a plain cell (12" written unquoted) is kept as it is.
          cell += ch;
          if (ch != ' ') state = State::plain;
        }
        break;
      case State::quoted:
        if (ch == '"') {
          state = State::quote_in_quoted;
        } else {
          if (ch == '\n' || (ch == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n'))) {
            ++line;
          }
          cell += ch;
        }
        break;
      case State::quote_in_quoted:
        if (ch == '"') {
          cell += '"';
          state = State::quoted;
        } else if (ch == separator) {
          end_cell();
          state = State::cell_start;
        } else if (newline) {
          skip_lf();
          ++line;
          end_record(line);
          state = State::cell_start;
        } else if (ch == ' ' || ch == '\t') {
          // Blanks after the closing quote are layout.
        } else {
          table.error_line = line;
          table.error =
              "texte après un guillemet fermant : mettez la cellule entière entre "
              "guillemets et doublez les guillemets qu'elle contient";
          return table;
        }
        break;
    }
  }
  if (state == State::quoted) {
    table.error_line = record.line;
    table.error = "guillemet ouvert jamais fermé";
    return table;
  }
  if (state != State::cell_start || !record.cells.empty() || !cell.empty()) end_record(line);
  return table;
}

}  // namespace tobaro::catalog
