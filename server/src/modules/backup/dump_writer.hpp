#pragma once

#include <string>
#include <string_view>

#include "db/connection.hpp"

namespace tobaro::backup {

// SQL text that loads back exactly what was read, with SQLite and with the `sqlite3` shell.
// Text is quoted with doubled quotes while it is NUL-free valid UTF-8; other text goes as
// CAST(X'..' AS TEXT), so its bytes survive; blobs as X'..'; reals keep every digit.

// "name" with inner quotes doubled.
void append_identifier(std::string& out, std::string_view name);
void append_text(std::string& out, std::string_view text);
void append_blob(std::string& out, std::string_view bytes);
void append_real(std::string& out, double value);
// Column `column` of the statement's current row, whatever its storage class.
void append_value(std::string& out, const db::Statement& row, int column);
// INSERT INTO "table" VALUES(...);\n for the statement's current row, every column in order.
void append_insert(std::string& out, std::string_view table, const db::Statement& row);

}  // namespace tobaro::backup
