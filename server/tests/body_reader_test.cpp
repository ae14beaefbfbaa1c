// The request reader: money and quantities as the tills send them, errors filed where the
// screen looks for them, and a form's texts read like a JSON body.
#include "http/body_reader.hpp"

#include <gtest/gtest.h>

#include "http/errors.hpp"
#include "support/multipart_body.hpp"

namespace tobaro::http {
namespace {

// The `errors` of the 422 that finish() throws, or null when nothing was refused.
Json errors_of(const BodyReader& reader) {
  // finish() is where the reader reports what it refused. If it returns, null stands for no
  // refusal; if it throws, the ApiError carries the object of field names to messages that the 422
  // sends.
  try {
    reader.finish();
    return nullptr;
  } catch (const ApiError& error) {
    return error.field_errors();
  }
}

// Each row reads one value under "prix" with a cap of 1,000,000. Integers, floats with no fraction
// such as 1500.0, and digit strings pass. A fraction, text with letters, a boolean or an array all
// get the same whole-FCFA message; -1 falls under the default floor of zero, and 1,000,001 passes
// the cap by one.
TEST(BodyReaderMoney, ReadsWholeFcfaAndRefusesTheRestInWords) {
  struct Case {
    Json value;
    std::optional<std::int64_t> amount;
    std::string message;  // empty when read
  };
  const std::vector<Case> cases{
      {1500, 1500, ""},
      {1500.0, 1500, ""},
      {"2500", 2500, ""},
      {0, 0, ""},
      {1500.5, std::nullopt, "Le prix doit être un nombre entier de FCFA."},
      {"12abc", std::nullopt, "Le prix doit être un nombre entier de FCFA."},
      {true, std::nullopt, "Le prix doit être un nombre entier de FCFA."},
      {Json::array(), std::nullopt, "Le prix doit être un nombre entier de FCFA."},
      // Past 64 bits once counted in thousandths: refused, never wrapped.
      {std::numeric_limits<std::int64_t>::max(), std::nullopt,
       "Le prix doit être un nombre entier de FCFA."},
      {-1, std::nullopt, "Le prix ne peut pas être négatif."},
      {1'000'001, std::nullopt, "Le prix est trop élevé."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    const Json body{{"prix", c.value}};
    // A fresh reader per row, so one row's refusal is not carried into the next row's finish().
    BodyReader reader(body);
    EXPECT_EQ(reader.money("prix", {.label = "Le prix", .max = 1'000'000}), c.amount);
    if (c.message.empty()) {
      EXPECT_TRUE(errors_of(reader).is_null());
    } else {
      EXPECT_EQ(errors_of(reader), (Json{{"prix", {c.message}}}));
    }
  }
}

TEST(BodyReaderMoney, NegativesOnlyWhereAskedAndOneMessageWhereTheScreenHasOne) {
  const Json body{{"solde", -300}, {"remise", -5}};
  BodyReader reader(body);
  // A .min of -1000 opens negatives down to that bound, so -300 is read as it stands.
  EXPECT_EQ(reader.money("solde", {.label = "Le solde", .min = -1000}), -300);
  // Without a .min, -5 is refused, and .message replaces the built-in negative-value text.
  EXPECT_EQ(reader.money("remise", {.label = "La remise", .message = "Remise invalide."}),
            std::nullopt);
  // A required key that is absent yields nullopt and files the label followed by "est
  // obligatoire.".
  EXPECT_EQ(reader.money("absent", {.label = "Le total", .required = true}), std::nullopt);
  // Both refusals are gathered and reported by the one finish(); the accepted -300 adds nothing.
  EXPECT_EQ(errors_of(reader),
            (Json{{"remise", {"Remise invalide."}}, {"absent", {"Le total est obligatoire."}}}));
}

TEST(BodyReaderQuantity, ReadsThousandthsWithinBounds) {
  struct Case {
    Json value;
    QuantityRule rule;
    std::optional<std::int64_t> thousandths;
    std::string message;
  };
  // The bound is in thousandths: 5,000,000 is 5000 units, so the 5001 below becomes 5,001,000 and
  // is too high.
  const QuantityRule any{.label = "La quantité", .max = 5'000'000};
  const QuantityRule whole{.label = "La quantité", .min = 1, .whole = true};
  // 2.7 is read from its decimal form, "1,5" takes the comma as the decimal point, and 0.0005 has
  // a fourth decimal so is refused. Under whole, 3 gives 3000 while 2.5 is refused.
  const std::vector<Case> cases{
      {2.7, any, 2700, ""},  // exactly, not 2699 from binary rounding
      {"1,5", any, 1500, ""},
      {3, whole, 3000, ""},
      {0.0005, any, std::nullopt, "La quantité doit être un nombre (au plus trois décimales)."},
      {"beaucoup", any, std::nullopt, "La quantité doit être un nombre (au plus trois décimales)."},
      {-1, any, std::nullopt, "La quantité ne peut pas être négative."},
      {5001, any, std::nullopt, "La quantité est trop élevée."},
      {2.5, whole, std::nullopt, "La quantité doit être un nombre entier."},
      {std::numeric_limits<std::int64_t>::max(), any, std::nullopt,
       "La quantité doit être un nombre (au plus trois décimales)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    const Json body{{"quantite", c.value}};
    BodyReader reader(body);
    EXPECT_EQ(reader.quantity("quantite", c.rule), c.thousandths);
    if (c.message.empty()) {
      EXPECT_TRUE(errors_of(reader).is_null());
    } else {
      EXPECT_EQ(errors_of(reader), (Json{{"quantite", {c.message}}}));
    }
  }
}

TEST(BodyReaderNested, FilesALineProblemsUnderTheLineKeyOfTheWholeBody) {
  const Json body{{"produits", {{{"prix", 100}}, {{"prix", "cher"}, {"quantite", 0}}}}};
  BodyReader reader(body);
  for (std::size_t i = 0; i < body["produits"].size(); ++i) {
    // The line reader files its refusals in the parent reader, prefixing each key with
    // "produits.<i>.", so finish() on the parent reports every line.
    BodyReader line(body["produits"][i], reader, "produits." + std::to_string(i) + ".");
    line.money("prix", {.label = "Le prix"});
    line.quantity("quantite", {.required = true, .min = 1, .message = "Quantité invalide."});
  }
  EXPECT_TRUE(reader.failed());
  EXPECT_EQ(errors_of(reader),
            (Json{{"produits.0.quantite", {"Quantité invalide."}},
                  {"produits.1.prix", {"Le prix doit être un nombre entier de FCFA."}},
                  {"produits.1.quantite", {"Quantité invalide."}}}));
}

TEST(BodyReaderForm, ReadsTextFieldsLikeABodyAndBlankNumbersAsAbsent) {
  testing::MultipartBody sent;
  // The name loses its outer spaces. "1500.00" is a whole 1500, while "12.5" has a real fraction
  // and is refused; "2,5" reads as 2500 thousandths.
  sent.field("nom", "  Riz parfumé ")
      .field("prix_vente", "1500.00")
      .field("prix_achat", "")
      .field("quantite", "2,5")
      .field("prix_detail", "12.5")
      .field("description", "\xC3");
  const std::string text = sent.body();
  // Every field sent is named in .text_fields so that each reaches the reader as a text.
  const auto form =
      MultipartForm::parse(sent.content_type(), text,
                           {.text_fields = {"nom", "prix_vente", "prix_achat", "quantite",
                                            "prix_detail", "description"}});
  BodyReader reader(form);
  EXPECT_EQ(reader.text("nom", {.label = "Le nom"}), "Riz parfumé");
  EXPECT_EQ(reader.money("prix_vente", {.label = "Le prix de vente"}), 1500);
  // A blank part still counts as present, yet money() treats it as absent, so the required rule
  // fires rather than a number error.
  EXPECT_TRUE(reader.has("prix_achat"));
  EXPECT_EQ(reader.money("prix_achat", {.label = "Le prix d'achat", .required = true}),
            std::nullopt);
  EXPECT_EQ(reader.quantity("quantite", {.label = "La quantité"}), 2500);
  EXPECT_EQ(reader.money("prix_detail", {.label = "Le prix de détail"}), std::nullopt);
  // A part whose bytes are not valid UTF-8 reads as nullopt and is filed with the
  // unreadable-characters message.
  EXPECT_EQ(reader.text("description", {.label = "La description"}), std::nullopt);
  EXPECT_EQ(errors_of(reader),
            (Json{{"prix_achat", {"Le prix d'achat est obligatoire."}},
                  {"prix_detail", {"Le prix de détail doit être un nombre entier de FCFA."}},
                  {"description",
                   {"La description contient des caractères illisibles (UTF-8 attendu)."}}}));
}

}  // namespace
}  // namespace tobaro::http
