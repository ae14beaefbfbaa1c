#include "lib/window/link_routing.h"

#include <gtest/gtest.h>

namespace tobaro {
namespace {

const LinkPolicy kPolicy{"tobaro://localhost", {"http://127.0.0.1:8001"}};

TEST(LinkRouting, OwnDocumentsStayInTheApplication) {
  const char* own[] = {
      "",  // window.open() then document.write: the print window of a page
      "about:blank",
      "ABOUT:BLANK",
      "tobaro://localhost/index.html#/produits/facture/12",
      "tobaro://localhost",
      "TOBARO://LocalHost/index.html",
      "blob:tobaro://localhost/6f1c2a9e-5b7d-4e0a-9c1b-2d3e4f5a6b7c",
      "data:application/pdf;base64,JVBERi0xLjQK",
      "data:text/html,%3Ch1%3EFacture%3C/h1%3E",
      "http://127.0.0.1:8001/api/pdf/facture-12.pdf",
      "http://127.0.0.1:8001",
      "http://127.0.0.1:8001?x=1",
  };
  for (const char* url : own) {
    EXPECT_EQ(route_link(url, kPolicy), LinkDestination::in_app) << url;
  }
}

TEST(LinkRouting, TheRestOfTheWorldGoesToTheSystemBrowser) {
  const char* outside[] = {
      "https://wa.me/message/TOBAROSUPPORT",
      "https://wa.me/22370000000?text=Bonjour%20Awa%2C%20votre%20reste%20%C3%A0%20payer",
      "http://example.ml/",
      "HTTPS://Example.ML/Chemin",
      "mailto:support@example.ml?subject=Facture",
      "tel:+22370000000",
      // Look-alikes of the service are other sites, not ours.
      "http://127.0.0.1:80010/",
      "http://127.0.0.1:8001.example.ml/",
      "http://127.0.0.1:8001@example.ml/",
      "http://localhost:8001/api/health",
      "https://127.0.0.1:8001/",
  };
  for (const char* url : outside) {
    EXPECT_EQ(route_link(url, kPolicy), LinkDestination::system_browser) << url;
  }
}

TEST(LinkRouting, EverythingElseIsRefused) {
  const char* refused[] = {
      "file:///etc/passwd",
      "tobaro://localhost.example/",  // our scheme, another host: nobody serves it
      "javascript:alert(1)",
      "whatsapp://send?phone=22370000000",
      "ftp://example.ml/",
      "about:config",
      "blob:https://example.ml/6f1c2a9e",
      "blob:null/6f1c2a9e",
      "smb://serveur/partage",
      "https:",
      "https:/example.ml",
      "mailto:",
      "tel:",
      "relatif/page.html",
      "//example.ml/",
      "-x https://example.ml/",
      "https://example.ml/a b",
      "https://example.ml/\n--help",
      "tel:+223\t700",
  };
  for (const char* url : refused) {
    EXPECT_EQ(route_link(url, kPolicy), LinkDestination::refused) << url;
  }
}

TEST(LinkRouting, WithoutAServiceOnlyTheInterfaceIsOurs) {
  const LinkPolicy cloud{"tobaro://localhost", {}};
  EXPECT_EQ(route_link("tobaro://localhost/index.html", cloud), LinkDestination::in_app);
  EXPECT_EQ(route_link("http://127.0.0.1:8001/api/health", cloud), LinkDestination::system_browser);
}

}  // namespace
}  // namespace tobaro
