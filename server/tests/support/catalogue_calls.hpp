#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/multipart_body.hpp"
#include "support/test_service.hpp"

namespace tobaro::testing {

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct Picture {
  std::string filename;
  std::string content_type;
  std::string bytes;
};

// POST /api/produits (or /api/produits/{id} for an update) as the product form sends it.
ApiResponse send_product_form(TestService& service, const Caller& caller, const std::string& target,
                              const FormFields& fields,
                              const std::optional<Picture>& picture = std::nullopt);

// Creates a product and fails the test unless 201; answers its id.
std::int64_t create_product(TestService& service, const Caller& caller, const std::string& nom,
                            const std::string& quantite = "10",
                            const std::string& prix_vente = "1500",
                            const std::string& prix_achat = "1000", const FormFields& extra = {});

// The product of that id in GET /api/produits (null when absent).
json find_in_catalogue(TestService& service, const Caller& caller, std::int64_t id,
                       const std::string& list = "/api/produits");

// Rows of a table, for counts of what a refused call must not have written.
std::int64_t count_rows(TestService& service, const std::string& table,
                        const std::string& where = "1 = 1");

// Pictures the service keeps (rows of its file table).
std::size_t stored_pictures(TestService& service);

}  // namespace tobaro::testing
