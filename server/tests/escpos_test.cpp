// Tickets as thermal printer bytes, read back the way the printer reads them: code page 858
// decoded by the C library's own converter, not by our table.
#include "modules/printing/escpos.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include "modules/printing/printer.hpp"
#include "modules/printing/tickets.hpp"

namespace tobaro::printing {
namespace {

// iconv writes into a buffer of four bytes per input byte plus 16. The unused tail, counted by
// out_left, is then cut off. A failed conversion is reported through EXPECT, and the partial
// output is still returned.
std::string from_cp858(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP858");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out(bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* to = out.data();
  std::size_t out_left = out.size();
  const std::size_t done = iconv(cd, &in, &in_left, &to, &out_left);
  iconv_close(cd);
  EXPECT_NE(done, static_cast<std::size_t>(-1));
  out.resize(out.size() - out_left);
  return out;
}

// The printable lines of a ticket: commands removed, text decoded.
std::vector<std::string> printed_lines(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b || b == 0x1d) {
      // ESC @ has one byte after ESC; ESC t/E/a/d and GS !/V two.
      i += (b == 0x1b && bytes[i + 1] == '@') ? 1 : 2;
      continue;
    }
    text += static_cast<char>(b);
  }
  // Only text ended by a newline becomes a line; any tail after the last newline is not returned.
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each line is decoded only after the commands are stripped, so command argument bytes never
  // reach the decoder.
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(from_cp858(text.substr(start, nl - start)));
  }
  return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// Characters the code page holds round-trip unchanged. Some it lacks get ASCII or near
// look-alikes: œ becomes oe, the dash a hyphen, the curly quote a straight one, the ellipsis three
// dots, the bullet a middle dot and the narrow no-break space a space. Any other character, and
// each invalid UTF-8 byte, becomes one "?".
TEST(EscPosTest, FrenchTextRoundTripsThroughCodePage858) {
  struct Case {
    std::string utf8, decoded;
  };
  const std::vector<Case> cases{
      {"é à ç €", "é à ç €"},
      {"ÉCART DE CAISSE", "ÉCART DE CAISSE"},
      {"Dépenses espèces : « 1 500 F »", "Dépenses espèces : « 1 500 F »"},
      {"Bœuf – l’œuf…", "Boeuf - l'oeuf..."},
      {"POS • Clôture", "POS · Clôture"},
      {"1\u202f500", "1 500"},
      {"日本", "??"},
      {std::string("a\xff") + "b", "a?b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(from_cp858(to_cp858(c.utf8)), c.decoded);
  }
}

// The second row fits: 17 + 8 columns plus padding make 48. The third needs 45 + 3 columns plus a
// gap, 49 in all, so it wraps.
TEST(EscPosTest, ATicketStartsWithItsCodePageAlignsAmountsAndEndsWithTheCut) {
  EscPosTicket t;
  t.title("Boutique Centre");
  t.columns("Espèces Réelles :", "23 500 F");
  t.columns(std::string(45, 'x'), "1 F");
  const std::string bytes = t.finish();
  // The ticket opens with ESC @ then ESC t with its one argument byte, and closes with GS V and
  // its argument.
  EXPECT_EQ(bytes.substr(0, 5), std::string("\x1b@\x1bt\x13", 5));
  EXPECT_EQ(bytes.substr(bytes.size() - 3), std::string("\x1dV\x01", 3));
  const auto lines = printed_lines(bytes);
  // Four lines: the title, the fitting row, and the two lines of the wrapped row.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Boutique Centre");
  // 48 columns, the amount against the right edge (accents count one column each).
  EXPECT_EQ(lines[1], "Espèces Réelles :" + std::string(48 - 17 - 8, ' ') + "23 500 F");
  // No room for both: the label alone, then the amount on its own line.
  EXPECT_EQ(lines[2], std::string(45, 'x'));
  EXPECT_EQ(lines[3], std::string(45, ' ') + "1 F");
}

// ticket_z rewrites the day from YYYY-MM-DD to DD/MM/YYYY and writes the number after "N°". It
// pads each label and amount to 48 columns and prefixes cash takings with "+ ". A negative gap
// prints as "-500 F".
TEST(EscPosTest, TicketZCarriesTheClosingsLines) {
  closings::TicketZ z;
  z.shop.nom = "Boutique Centre";
  z.closing.numero_ticket_z = 7;
  z.closing.jour = "2026-12-15";
  z.closing.cloture_par = "Awa Diallo";
  z.closing.solde_theorique = 24000;
  z.closing.total_especes_physique = 23500;
  z.closing.ecart_caisse = -500;
  z.figures.encaissements_especes = 24500;
  z.figures.decaissements_especes = 2500;
  z.figures.ventes_net = 66000;
  z.figures.nombre_ventes = 7;
  z.heure_cloture = "21:40";
  const auto lines = printed_lines(ticket_z(z));
  EXPECT_TRUE(has_line(lines, "Boutique Centre"));
  EXPECT_TRUE(has_line(lines, "*** TICKET Z N° 7 - CLÔTURE ***"));
  EXPECT_TRUE(has_line(lines, "Date : 15/12/2026 à 21:40"));
  // Label 17 columns and amount 6, so 25 spaces between them.
  EXPECT_TRUE(has_line(lines, "ÉCART DE CAISSE :" + std::string(48 - 17 - 6, ' ') + "-500 F"));
  EXPECT_TRUE(has_line(lines, "Ventes espèces :" + std::string(48 - 16 - 10, ' ') + "+ 24 500 F"));
  // Without card takings, credit or cash installments, their lines are left out.
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("Carte"), std::string::npos);
    EXPECT_EQ(line.find("Ventes à crédit"), std::string::npos);
    EXPECT_EQ(line.find("Recouvrement"), std::string::npos);
  }
}

// The cases show which names are refused. A queue name is refused when it starts with '-',
// contains a blank or ';', or is empty. A device is accepted only under /dev/usb/lp or /dev/ttyUSB
// with a trailing number, and never with "..". setting_problem returns nothing for a usable name.
TEST(EscPosTest, PrinterSettingsNameOnlyQueuesAndDevicePaths) {
  struct Case {
    PrinterSetting::Kind kind;
    std::string name;
    bool usable;
  };
  using K = PrinterSetting::Kind;
  const std::vector<Case> cases{
      {K::queue, "TM20_caisse-1", true},
      {K::queue, "-o", false},
      {K::queue, "a b", false},
      {K::queue, "x;rm -rf /", false},
      {K::queue, "", false},
      {K::device, "/dev/usb/lp0", true},
      {K::device, "/dev/ttyUSB12", true},
      {K::device, "/dev/usb/lp0/../../sda", false},
      {K::device, "/dev/sda", false},
      {K::device, "/etc/passwd", false},
      {K::device, "/dev/ttyUSB", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(!setting_problem(PrinterSetting{c.kind, c.name}).has_value(), c.usable);
  }
}

}  // namespace
}  // namespace tobaro::printing
