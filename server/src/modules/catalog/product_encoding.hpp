#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "http/json.hpp"
#include "http/json_writer.hpp"
#include "http/request.hpp"
#include "modules/catalog/picture_store.hpp"
#include "modules/catalog/product_repository.hpp"
#include "modules/catalog/stock_movements.hpp"

namespace tobaro::catalog {

// Bounds far above any shop's figures, low enough that quantity × price never leaves 64 bits
// in a single line.
inline constexpr std::int64_t kMaxQuantityUnits = 1'000'000'000;
inline constexpr std::int64_t kMaxPrice = 10'000'000'000;

struct PictureUpload {
  std::string_view bytes;  // points into the request body
  PictureType type = PictureType::png;
};

// A product form as sent (creation or update), checked field by field. Absent fields are
// nullopt; an empty price or category counts as absent (the forms send "" for "unchanged").
struct ProductInput {
  std::optional<std::string> nom;
  std::optional<std::string> reference;
  std::optional<std::string> description;
  bool categorie_sent = false;
  std::optional<std::int64_t> categorie_id;  // sent but negative: nullopt ("Général")
  std::optional<std::int64_t> quantite;      // thousandths
  // The stock the form showed when it was loaded (thousandths; negative after offline sales):
  // lets an update tell the user's change from sales made while the form was open.
  std::optional<std::int64_t> quantite_initiale;
  std::optional<std::int64_t> prix_vente;
  std::optional<std::int64_t> prix_achat;
  std::optional<std::int64_t> prix_detail;
  bool prix_detail_sent = false;  // "" counts as sent: the locked form's "unchanged"
  std::optional<std::int64_t> prix_master;
  // Outer: whether `config` was sent; inner: the compact JSON object text, or none to clear.
  std::optional<std::optional<std::string>> config;
  std::optional<std::string> unite_mesure;
  std::optional<std::optional<std::string>> date_achat;
  std::optional<std::string> offline_id;
  std::optional<PictureUpload> image;
};

// Decodes the multipart body of product creation (`creation`: the name is required) or
// update. Throws 400 for a body that is not a well-formed form, 413 for a picture over the
// limit, 422 with `errors` for every field that is wrong. Other fields the forms send
// (computed totals, fabric switches) are not read.
ProductInput read_product_form(const http::Request& request, bool creation);

// `config` with the clothing form's top-level `unite_mesure` added when it lacks one.
std::optional<std::string> merge_unite_mesure(const std::optional<std::string>& config,
                                              const std::optional<std::string>& unite_mesure);

// Answers.
struct ProductView {
  const PictureStore& pictures;
  // Purchase costs are shown only to users allowed to see margins; for the others the cost
  // fields are left out of the answer altogether.
  bool show_costs = false;
};

// The members of one product record (without the enclosing braces), as every product answer
// shows it: the product, its embedded `categorie` and its `stock`.
void write_product_members(http::JsonWriter& out, const ProductRow& row, const ProductView& view);
void write_product(http::JsonWriter& out, const ProductRow& row, const ProductView& view);
void write_movement(http::JsonWriter& out, const MovementRow& row, bool show_costs);

}  // namespace tobaro::catalog
