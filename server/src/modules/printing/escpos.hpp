#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tobaro::printing {

// Text for an 80 mm thermal printer in code page 858 (850 with the euro sign): what the page
// has is written as its byte, a few signs are spelled with plain letters ("œ" as "oe", quotes
// and dashes as ASCII), anything else becomes "?". Invalid UTF-8 bytes become "?" too.
std::string to_cp858(std::string_view utf8);

// Builds the bytes of one ticket in the printer's own command language: initialise, select
// code page 858, lines of 48 columns (font A on 80 mm paper), feed and cut at the end.
class EscPosTicket {
 public:
  static constexpr std::size_t kColumns = 48;

  EscPosTicket();

  // Bold, double height and width, centred: 24 columns per line.
  EscPosTicket& title(std::string_view text);
  EscPosTicket& centred(std::string_view text, bool bold = false);
  EscPosTicket& text(std::string_view text, bool bold = false);
  // A label on the left and an amount right-aligned on the same line; a label too long for
  // the room left goes on a line of its own.
  EscPosTicket& columns(std::string_view left, std::string_view right, bool bold = false);
  EscPosTicket& rule(char ch = '-');
  EscPosTicket& blank();
  // Feeds past the cutter and cuts: always the last command.
  std::string finish();

 private:
  void raw(std::string_view bytes) { out_.append(bytes); }
  void line(const std::string& cp858);
  std::string out_;
};

// The number of characters a UTF-8 text prints as.
std::size_t printed_width(std::string_view utf8);

}  // namespace tobaro::printing
