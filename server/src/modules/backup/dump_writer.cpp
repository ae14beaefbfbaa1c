/*
 * Writes SQLite literals into a caller's string, one row at a time. append_insert walks the
 * statement's columns in order, and append_value picks each literal's form from the column's
 * storage class.
 */
#include "modules/backup/dump_writer.hpp"

#include <charconv>
#include <cmath>

#include "http/body_reader.hpp"

namespace tobaro::backup {
namespace {

void append_hex(std::string& out, std::string_view bytes) {
  // Upper-case nibbles, high one first: byte 0x3A becomes "3A".
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "X'";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
  }
  out += '\'';
}

}  // namespace

void append_identifier(std::string& out, std::string_view name) {
  out += '"';
  for (const char c : name) {
    // Inner quotes are doubled: the name a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_text(std::string& out, std::string_view text) {
  // A NUL cannot sit inside a quoted literal, and the shell reads its input as UTF-8 text.
  if (text.find('\0') != std::string_view::npos || !http::valid_utf8(text)) {
    out += "CAST(";
    append_hex(out, text);
    out += " AS TEXT)";
    return;
  }
  out += '\'';
  for (const char c : text) {
    // Doubled single quotes: it's becomes 'it''s'.
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
}

void append_blob(std::string& out, std::string_view bytes) { append_hex(out, bytes); }

void append_real(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NULL";  // what SQLite itself stores for a NaN
    return;
  }
  if (std::isinf(value)) {
    // When SQLite reads 9e999 it overflows to infinity, which restores the value.
    out += value > 0 ? "9e999" : "-9e999";
    return;
  }
  char buffer[32];
  // to_chars without a precision gives the shortest text that reads back to the same double.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
  out += digits;
  // "3" would load back as an integer: keep it a real.
  if (digits.find_first_of(".en") == std::string_view::npos) out += ".0";
}

void append_value(std::string& out, const db::Statement& row, int column) {
  switch (row.column_type(column)) {
    case db::Statement::ColumnType::integer:
      out += std::to_string(row.int64(column));
      return;
    case db::Statement::ColumnType::real:
      append_real(out, row.real(column));
      return;
    case db::Statement::ColumnType::text:
      // Text is taken as raw bytes, so append_text checks and writes them unchanged.
      append_text(out, row.blob(column));
      return;
    case db::Statement::ColumnType::blob:
      append_blob(out, row.blob(column));
      return;
    case db::Statement::ColumnType::null:
      out += "NULL";
      return;
  }
}

void append_insert(std::string& out, std::string_view table, const db::Statement& row) {
  out += "INSERT INTO ";
  append_identifier(out, table);
  out += " VALUES(";
  const int columns = row.column_count();
  for (int i = 0; i < columns; ++i) {
    if (i > 0) out += ',';
    append_value(out, row, i);
  }
  out += ");\n";
}

}  // namespace tobaro::backup
