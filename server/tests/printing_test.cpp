// Direct thermal printing against the real service: a till without a printer is told so (and
// prints through its window); with one, the sale's ticket and the Ticket Z reach a device file
// or a raw print queue as printer bytes that decode back to their French lines.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/catalogue_calls.hpp"
#include "support/sale_records.hpp"
#include "support/temp_dir.hpp"

namespace tobaro::testing {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bytes' text decoded from code page 858 by the C library, printer commands dropped.
std::string decoded(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b || b == 0x1d) {
      i += (b == 0x1b && bytes[i + 1] == '@') ? 1 : 2;
      continue;
    }
    text += static_cast<char>(b);
  }
  iconv_t cd = iconv_open("UTF-8", "CP858");
  std::string out(text.size() * 4 + 16, '\0');
  char* in = text.data();
  std::size_t in_left = text.size();
  char* to = out.data();
  std::size_t out_left = out.size();
  iconv(cd, &in, &in_left, &to, &out_left);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The service may print to plain files of this folder; `lp` is a stand-in that keeps its
    // arguments and input, as the machine's print system would receive them.
    ::setenv("TOBARO_PRINTER_FILE_DIR", dir_.path().c_str(), 1);
    const auto bin = dir_.path() / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "lp") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \""
                              << (dir_.path() / "lp-args").string() << "\"\ncat > \""
                              << (dir_.path() / "lp-input").string() << "\"\n";
    ::chmod((bin / "lp").c_str(), 0755);
    path_ = std::getenv("PATH");
    ::setenv("PATH", (bin.string() + ":" + path_).c_str(), 1);
    service_ = std::make_unique<TestService>();
    owner_ = service_->create_first_owner();
    admin_ = Caller{service_->login(owner_.email, owner_.password), owner_.boutique_id};
  }
  void TearDown() override {
    ::unsetenv("TOBARO_PRINTER_FILE_DIR");
    ::setenv("PATH", path_.c_str(), 1);
  }

  ApiResponse set_printer(const json& body) {
    return service_->request("PUT", "/api/impression/imprimante", admin_, body);
  }

  std::int64_t sale() {
    const std::int64_t riz =
        create_product(*service_, admin_, "Riz parfumé", "100", "1500", "1000");
    const json line =
        cart_line({{"id", riz}, {"nom", "Riz"}, {"stock", {{"quantite", 99}}}}, 1500, 2);
    const auto done = service_->post(
        "/api/ventes", cash_sale(json::array({line}), 3000, utc_now("%Y-%m-%d")), admin_);
    EXPECT_EQ(done.status, 201) << done.raw;
    return done.body["venteID"];
  }

  TempDir dir_;
  std::string path_;
  std::unique_ptr<TestService> service_;
  Owner owner_;
  Caller admin_;
};

TEST_F(PrintingTest, WithoutAPrinterTheTillIsToldToUseItsWindow) {
  const std::int64_t id = sale();
  const auto refused =
      service_->post("/api/impression/ticket/" + std::to_string(id), json::object(), admin_);
  EXPECT_EQ(refused.status, 501);
  EXPECT_EQ(refused.message(), "Aucune imprimante thermique n'est configurée.");
  // Paths and names that could reach anything else are refused.
  for (const json& body :
       {json{{"type", "peripherique"}, {"nom", "/etc/passwd"}},
        json{{"type", "file"}, {"nom", "-o evil"}}, json{{"type", "imprimante"}, {"nom", "x"}}}) {
    SCOPED_TRACE(body.dump());
    EXPECT_EQ(set_printer(body).status, 422);
  }
  EXPECT_EQ(service_->get("/api/impression/imprimante", admin_).body["imprimante"], nullptr);
}

TEST_F(PrintingTest, SaleTicketAndTicketZReachTheTillsPrinterAsDecodableBytes) {
  const auto file = dir_.path() / "ticket.bin";
  ASSERT_EQ(set_printer({{"type", "peripherique"}, {"nom", file.string()}}).status, 200);
  const std::int64_t id = sale();
  const auto printed =
      service_->post("/api/impression/ticket/" + std::to_string(id), json::object(), admin_);
  ASSERT_EQ(printed.status, 200) << printed.raw;
  const std::string bytes = read_file(file);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.substr(bytes.size() - 3), std::string("\x1dV\x01", 3)) << "the cut comes last";
  const std::string text = decoded(bytes);
  EXPECT_NE(text.find("Riz parfumé"), std::string::npos) << text;
  EXPECT_NE(text.find("TOTAL :"), std::string::npos) << text;
  EXPECT_NE(text.find("3 000 F\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Règlement :" + std::string(48 - 11 - 7, ' ') + "Espèces\n"),
            std::string::npos)
      << text;

  // Another till of the shop has a printer of its own (none here).
  EXPECT_EQ(service_
                ->request("POST", "/api/impression/ticket/" + std::to_string(id), admin_,
                          json::object(), {{"X-Poste-Id", "caisse-2"}})
                .status,
            501);

  // The Ticket Z through a raw queue.
  ASSERT_EQ(set_printer({{"type", "file"}, {"nom", "TM20"}}).status, 200);
  const auto closed = service_->post(
      "/api/caisse/cloturer",
      {{"date", utc_now("%Y-%m-%d")}, {"fond_de_caisse", 0}, {"billetage", {{"1000", 3}}}}, admin_);
  ASSERT_EQ(closed.status, 201) << closed.raw;
  const std::string report = std::to_string(closed.body["report"]["id"].get<std::int64_t>());
  const auto z = service_->post("/api/impression/ticket-z/" + report, json::object(), admin_);
  ASSERT_EQ(z.status, 200) << z.raw;
  EXPECT_EQ(read_file(dir_.path() / "lp-args"), "-d\nTM20\n-o\nraw\n");
  const std::string ticket = decoded(read_file(dir_.path() / "lp-input"));
  EXPECT_NE(ticket.find("*** TICKET Z N° 1 - CLÔTURE ***"), std::string::npos) << ticket;
  EXPECT_NE(ticket.find("ÉCART DE CAISSE :"), std::string::npos) << ticket;
  EXPECT_NE(ticket.find("Tobaro Cloud POS · Clôture Certifiée"), std::string::npos) << ticket;
}

}  // namespace
}  // namespace tobaro::testing
