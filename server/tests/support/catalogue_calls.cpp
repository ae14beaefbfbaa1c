/*
 * Helpers that drive TestService the way the product screens do: they build a multipart product
 * form and post it, create a product and return its id, look a product up in a listing, and count
 * rows with SQL. create_product goes through send_product_form, so every product is created with
 * the same multipart encoding the form uses.
 */
#include "support/catalogue_calls.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace tobaro::testing {

ApiResponse send_product_form(TestService& service, const Caller& caller, const std::string& target,
                              const FormFields& fields, const std::optional<Picture>& picture) {
  MultipartBody form;
  // Fields are written in the given order, and a name that is repeated becomes two parts.
  for (const auto& [name, value] : fields) form.field(name, value);
  // The file part is always named "image" and is added after every text field.
  if (picture) form.file("image", picture->filename, picture->content_type, picture->bytes);
  return service.send("POST", target, caller, form.content_type(), form.body());
}

std::int64_t create_product(TestService& service, const Caller& caller, const std::string& nom,
                            const std::string& quantite, const std::string& prix_vente,
                            const std::string& prix_achat, const FormFields& extra) {
  FormFields fields{
      {"nom", nom}, {"quantite", quantite}, {"prix_vente", prix_vente}, {"prix_achat", prix_achat}};
  // Extra fields come after the four required ones, so a repeated name appears twice in the form.
  fields.insert(fields.end(), extra.begin(), extra.end());
  const ApiResponse created = send_product_form(service, caller, "/api/produits", fields);
  EXPECT_EQ(created.status, 201) << created.raw;
  // EXPECT_EQ only records the failure; the throw stops the caller from going on without an id.
  if (created.status != 201) throw std::runtime_error("product not created: " + created.raw);
  return created.body["id"].get<std::int64_t>();
}

json find_in_catalogue(TestService& service, const Caller& caller, std::int64_t id,
                       const std::string& list) {
  const ApiResponse answer = service.get(list, caller);
  EXPECT_EQ(answer.status, 200) << answer.raw;
  // Assumes the listing is a JSON array and returns the first element whose "id" equals `id`.
  for (const json& product : answer.body) {
    if (product["id"] == id) return product;
  }
  // A JSON null, so callers can test `.is_null()` when the product is absent.
  return nullptr;
}

std::int64_t count_rows(TestService& service, const std::string& table, const std::string& where) {
  // Both `table` and `where` are pasted into the SQL text as given; the default "1 = 1" counts
  // every row.
  return service.sql_number("SELECT COUNT(*) FROM " + table + " WHERE " + where);
}

std::size_t stored_pictures(TestService& service) {
  return static_cast<std::size_t>(service.sql_number("SELECT COUNT(*) FROM fichiers"));
}

}  // namespace tobaro::testing
