#pragma once

#include <optional>
#include <string>

#include "http/json.hpp"
#include "modules/customers/service.hpp"

namespace tobaro::customers {

// The customer form (creation and update); refusals are 422 with the fields at fault.
CustomerForm read_form(const http::Json& body, const std::optional<std::string>& header_key);

http::Json customer_to_json(const Customer& c);
http::Json customers_to_json(const std::vector<Customer>& list);
http::Json profile_to_json(const Profile& p);
http::Json ranking_to_json(const std::vector<RankEntry>& ranking);

}  // namespace tobaro::customers
