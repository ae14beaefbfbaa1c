// Sending a report through the configured messaging provider: a provider stand-in on loopback
// receives the summary with the service's token, the report is marked sent, and the token
// never reaches the service's log.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <thread>

#include "support/catalogue_calls.hpp"
#include "support/sale_records.hpp"

namespace tobaro::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

// Answers one request with `status` and keeps what it received.
class ProviderStandIn {
 public:
  // Binding to port 0 on loopback lets the system pick a free port, which port() reads back from
  // the acceptor. The serving thread starts at once and blocks in accept until a client connects.
  explicit ProviderStandIn(unsigned status)
      : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}), status_(status) {
    // An exception from serve, such as a connection closed before a full request, is caught so
    // that the thread ends normally and can still be joined.
    thread_ = std::thread([this] {
      try {
        serve();
      } catch (const std::exception&) {
        // A test that stopped early connects and leaves at once.
      }
    });
  }
  ~ProviderStandIn() {
    // After received() the thread is already joined and no longer joinable, so there is nothing
    // left to wait for.
    if (!thread_.joinable()) return;
    // served_ is atomic because the serving thread sets it while the destructor reads it from the
    // test's thread.
    if (!served_) {
      try {
        asio::io_context io;
        asio::ip::tcp::socket wake(io);
        wake.connect({asio::ip::make_address("127.0.0.1"), port()});
      } catch (const std::exception&) {
      }
    }
    thread_.join();
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  // Joining first waits until the one request has been read and answered, so request_ is complete
  // and no longer being written when the caller reads it.
  const beast::http::request<beast::http::string_body>& received() {
    thread_.join();
    return request_;
  }

 private:
  // Accepts exactly one connection and reads exactly one request, then answers with status_ and a
  // "{}" body over HTTP/1.1 (the 11). served_ is set only once the reply has been written.
  void serve() {
    asio::ip::tcp::socket socket(io_);
    acceptor_.accept(socket);
    beast::flat_buffer buffer;
    beast::http::read(socket, buffer, request_);
    beast::http::response<beast::http::string_body> response{
        static_cast<beast::http::status>(status_), 11};
    response.body() = "{}";
    // Sets Content-Length from the body, so the client knows where the answer ends.
    response.prepare_payload();
    beast::http::write(socket, response);
    served_ = true;
  }

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  unsigned status_;
  std::atomic<bool> served_{false};
  std::thread thread_;
  beast::http::request<beast::http::string_body> request_;
};

TEST(WhatsAppSendingTest, ReportGoesToTheProviderWithTheTokenAndIsMarkedSent) {
  ProviderStandIn provider(200);
  ::setenv("TOBARO_WHATSAPP_URL",
           ("http://127.0.0.1:" + std::to_string(provider.port()) + "/messages").c_str(), 1);
  ::setenv("TOBARO_WHATSAPP_TOKEN", "jeton-tres-secret", 1);
  // The provider's URL and token are in the environment only while the service is being built, and
  // are removed right after, so that services built by other tests do not inherit them.
  TestService service;
  ::unsetenv("TOBARO_WHATSAPP_URL");
  ::unsetenv("TOBARO_WHATSAPP_TOKEN");
  const Owner owner = service.create_first_owner();
  const Caller admin{service.login(owner.email, owner.password), owner.boutique_id};
  // The phone number is stored with spaces. The request is expected to carry "22370112233": the
  // spaces are dropped ("70112233") and "223" is prefixed.
  service.sql("UPDATE boutiques SET telephone = '70 11 22 33' WHERE id = " +
              std::to_string(owner.boutique_id));
  // Closing the till with two 500 notes counted and a zero float yields a positive gap whose text
  // is expected to contain "+1".
  const auto closed = service.post(
      "/api/caisse/cloturer",
      {{"date", utc_now("%Y-%m-%d")}, {"fond_de_caisse", 0}, {"billetage", {{"500", 2}}}}, admin);
  ASSERT_EQ(closed.status, 201) << closed.raw;
  const std::string id = std::to_string(closed.body["report"]["id"].get<std::int64_t>());

  const auto sent = service.post("/api/rapports/" + id + "/whatsapp", json::object(), admin);
  ASSERT_EQ(sent.status, 200) << sent.raw;
  EXPECT_EQ(sent.message(), "Message WhatsApp envoyé");
  const auto& request = provider.received();
  EXPECT_EQ(request.target(), "/messages");
  EXPECT_EQ(request[beast::http::field::authorization], "Bearer jeton-tres-secret");
  const json body = json::parse(request.body());
  EXPECT_EQ(body["to"], "22370112233");
  EXPECT_NE(body["text"].get<std::string>().find("Ticket Z n° 1"), std::string::npos);
  EXPECT_NE(body["text"].get<std::string>().find("Écart de caisse : +1"), std::string::npos)
      << body["text"];
  const auto list = service.get("/api/rapports", admin);
  EXPECT_FALSE(list.body["data"][0]["sent_at"].is_null()) << list.raw;
  // The service's own output is searched for the token, which must not appear anywhere in it.
  EXPECT_EQ(service.process().output().find("jeton-tres-secret"), std::string::npos);
}

TEST(WhatsAppSendingTest, AProviderRefusalIsReportedAndTheReportStaysUnsent) {
  // The provider answers 500 here, so the send is refused.
  ProviderStandIn provider(500);
  ::setenv("TOBARO_WHATSAPP_URL", ("http://127.0.0.1:" + std::to_string(provider.port())).c_str(),
           1);
  ::setenv("TOBARO_WHATSAPP_TOKEN", "jeton-tres-secret", 1);
  TestService service;
  ::unsetenv("TOBARO_WHATSAPP_URL");
  ::unsetenv("TOBARO_WHATSAPP_TOKEN");
  const Owner owner = service.create_first_owner();
  const Caller admin{service.login(owner.email, owner.password), owner.boutique_id};
  // Without a WHERE clause, this gives every shop in the database the phone number.
  service.sql("UPDATE boutiques SET telephone = '70 11 22 33'");
  // Here the report is generated directly rather than by closing the till.
  const auto generated =
      service.post("/api/rapports/generer", {{"date", utc_now("%Y-%m-%d")}}, admin);
  ASSERT_EQ(generated.status, 201) << generated.raw;
  const std::string id = std::to_string(generated.body["report"]["id"].get<std::int64_t>());
  const auto refused = service.post("/api/rapports/" + id + "/whatsapp", json::object(), admin);
  // 502 tells the caller that the provider, not the service, failed.
  EXPECT_EQ(refused.status, 502);
  EXPECT_EQ(refused.message(), "L'envoi WhatsApp a échoué. Réessayez plus tard.");
  provider.received();
  EXPECT_TRUE(service.get("/api/rapports", admin).body["data"][0]["sent_at"].is_null());
  EXPECT_EQ(service.process().output().find("jeton-tres-secret"), std::string::npos);
}

}  // namespace
}  // namespace tobaro::testing
