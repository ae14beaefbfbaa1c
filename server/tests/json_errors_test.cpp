/*
 * Checks the error and JSON helpers of the HTTP layer. Each ApiError turned into a Response by
 * Response::error keeps its status, answers application/json with the same text under error and
 * message, carries Retry-After only on 429, and on 422 lists field errors in insertion order.
 * dump_json replaces invalid UTF-8 rather than throwing, and parse_json_body refuses malformed or
 * too deep bodies with 400 while reading empty ones as an empty object. Request::json parses once
 * and keeps the result, and id_param accepts only positive integers fitting a signed 64-bit value,
 * answering 404 otherwise.
 */
#include <gtest/gtest.h>

#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/request.hpp"
#include "http/response.hpp"

namespace tobaro::http {
namespace {

TEST(ErrorHelpers, EveryRefusalCarriesTheSameFrenchTextInErrorAndMessage) {
  struct Case {
    ApiError error;
    int status;
    std::string_view text;
  };
  // The size limit is worded in Mio for 20 × 1024 × 1024 and in octets for 1000.
  const Case cases[] = {
      {bad_request(), 400, "Requête incorrecte. Veuillez vérifier les données soumises."},
      {unauthorized(), 401, "Session expirée ou non autorisée. Veuillez vous reconnecter."},
      {forbidden("Accès refusé : Rôle insuffisant."), 403, "Accès refusé : Rôle insuffisant."},
      {not_found(), 404, "Ressource non trouvée. Veuillez vérifier l'URL."},
      {conflict("Cette vente est déjà annulée."), 409, "Cette vente est déjà annulée."},
      {payload_too_large(20 * 1024 * 1024), 413,
       "Le corps de la requête dépasse la taille maximale autorisée (20 Mio)."},
      {payload_too_large(1000), 413,
       "Le corps de la requête dépasse la taille maximale autorisée (1000 octets)."},
      {too_many_requests(std::chrono::seconds(60)), 429,
       "Trop de tentatives. Veuillez réessayer plus tard."},
      {internal_error(), 500, "Erreur interne du serveur."},
  };
  for (const auto& c : cases) {
    const Response response = Response::error(c.error);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.headers.get("content-type"), "application/json");
    const Json body = Json::parse(response.body);
    EXPECT_EQ(body, Json({{"error", c.text}, {"message", c.text}})) << response.body;
  }
}

// A refusal for "too many" always says when to come back, in whole seconds and never 0 (which
// would invite the same refused call at once); no other refusal carries it.
TEST(ErrorHelpers, EveryTooManyRequestsAnswerCarriesRetryAfter) {
  struct Case {
    ApiError error;
    std::optional<std::string> retry_after;
  };
  // A 429 with zero seconds still says 1, and a plain ApiError(429) with no duration gets 60;
  // every other status carries no header.
  const Case cases[] = {
      {too_many_requests(std::chrono::seconds(42)), "42"},
      {too_many_requests(std::chrono::seconds(900), "Trop de tentatives de connexion."), "900"},
      {too_many_requests(std::chrono::seconds(0)), "1"},
      {ApiError(429, "Trop de demandes."), "60"},
      {forbidden(), std::nullopt},
      {unprocessable(nullptr), std::nullopt},
      {ApiError(503, "Indisponible."), std::nullopt},
  };
  for (const auto& c : cases) {
    // Labels each failure with the error's text, since the cases carry no name.
    SCOPED_TRACE(c.error.text());
    const Response response = Response::error(c.error);
    const auto header = response.headers.get("Retry-After");
    // The header's optional view is turned into an owned optional string so it compares with the
    // case's value, absent included.
    EXPECT_EQ(header ? std::optional<std::string>(std::string(*header)) : std::nullopt,
              c.retry_after);
  }
}

// The fields are inserted out of alphabetical order, and the exact body must keep that insertion
// order.
TEST(ErrorHelpers, ValidationErrorListsFieldsInTheOrderGiven) {
  Json fields = Json::object();
  fields["prix_vente"] = {"Le prix de vente est obligatoire."};
  fields["nom"] = {"Le nom est obligatoire.", "Le nom est trop long."};
  fields["categorie_id"] = {"La catégorie est introuvable."};
  const Response response = Response::error(unprocessable(fields));
  EXPECT_EQ(response.status, 422);
  EXPECT_EQ(response.body,
            R"({"error":"Données invalides","message":"Données invalides","errors":{)"
            R"("prix_vente":["Le prix de vente est obligatoire."],)"
            R"("nom":["Le nom est obligatoire.","Le nom est trop long."],)"
            R"("categorie_id":["La catégorie est introuvable."]}})");
}

TEST(ErrorHelpers, ValidationErrorAlwaysHasAnErrorsObject) {
  // Even with null fields and a custom message, the body holds an errors object.
  const Json body = Json::parse(Response::error(unprocessable(nullptr, "Stock insuffisant.")).body);
  EXPECT_EQ(body["message"], "Stock insuffisant.");
  EXPECT_TRUE(body["errors"].is_object());
}

TEST(JsonAnswer, InvalidUtf8IsReplacedInsteadOfThrowing) {
  // 0xC3 starts a two-byte sequence but is followed by a space, and 0xFF is never valid UTF-8;
  // each becomes U+FFFD, the bytes EF BF BD.
  const std::string broken = std::string("Caf") + char(0xC3) + " " + char(0xFF) + "!";
  std::string dumped;
  ASSERT_NO_THROW(dumped = dump_json(Json{{"nom", broken}}));
  EXPECT_EQ(dumped, "{\"nom\":\"Caf\xEF\xBF\xBD \xEF\xBF\xBD!\"}");
}

TEST(JsonBody, MalformedBodiesAreRefusedWith400) {
  // One level past kMaxJsonDepth, plus a million unclosed brackets, both of which must still end
  // in a 400.
  const std::string deep =
      std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
  const std::string flood(1'000'000, '[');
  const std::string invalid_utf8 = std::string("{\"nom\":\"") + char(0xFF) + "\"}";
  for (const std::string& body :
       {std::string("{bad"), std::string("[1,2"), std::string("{\"a\":1,}"), std::string("\"open"),
        std::string("{\"a\":1} trailing"), std::string("NaN"), invalid_utf8, deep, flood}) {
    // Accepting any body fails the test; a refusal must be an ApiError with status 400 and some
    // text, and any other exception escapes and fails it too.
    try {
      parse_json_body(body);
      ADD_FAILURE() << "accepted: " << body.substr(0, 40);
    } catch (const ApiError& error) {
      EXPECT_EQ(error.status(), 400) << body.substr(0, 40);
      EXPECT_FALSE(error.text().empty());
    }
  }
}

TEST(JsonBody, AcceptsValidBodiesUpToTheDepthLimit) {
  // An empty or whitespace-only body reads as an empty object.
  EXPECT_EQ(parse_json_body(""), Json::object());
  EXPECT_EQ(parse_json_body(" \r\n"), Json::object());
  EXPECT_EQ(parse_json_body(R"({"nom":"Café","montant_total":150000})")["nom"], "Café");
  // Brackets inside strings are not nesting.
  EXPECT_NO_THROW(parse_json_body("{\"note\":\"" + std::string(500, '[') + "\\\"]\"}"));
  // Exactly kMaxJsonDepth levels are accepted, so the limit is inclusive.
  const std::string at_limit = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_NO_THROW(parse_json_body(at_limit));
}

TEST(RequestJson, IsParsedOnceAndMalformedBodyIs400) {
  Request ok = Request::make("POST", "/api/x", {}, R"({"a":1})");
  EXPECT_EQ(ok.json()["a"], 1);
  // The same address on two calls shows the parsed body is kept in the request, not parsed again.
  EXPECT_EQ(&ok.json(), &ok.json());

  Request bad = Request::make("POST", "/api/x", {}, "{");
  try {
    bad.json();
    FAIL() << "malformed body accepted";
  } catch (const ApiError& error) {
    EXPECT_EQ(error.status(), 400);
    EXPECT_EQ(error.text(), "Le corps de la requête n'est pas un JSON valide.");
  }
}

TEST(RequestIdParam, OnlyPositiveIntegersNameARecord) {
  // 9223372036854775807 is the largest signed 64-bit value; the bad list holds one past it.
  for (const char* good : {"1", "42", "9223372036854775807"}) {
    Request request;
    request.params = {{"id", good}};
    EXPECT_EQ(std::to_string(request.id_param("id")), good);
  }
  // Empty text, zero, a sign, letters, a suffix, an exponent and a leading space are each refused
  // with 404, not 400.
  for (const char* bad : {"", "0", "-3", "abc", "12abc", "1e3", " 7", "9223372036854775808"}) {
    Request request;
    request.params = {{"id", bad}};
    try {
      request.id_param("id");
      ADD_FAILURE() << "accepted id " << bad;
    } catch (const ApiError& error) {
      EXPECT_EQ(error.status(), 404) << bad;
    }
  }
}

}  // namespace
}  // namespace tobaro::http
