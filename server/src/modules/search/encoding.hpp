/*
 * Declares the JSON encoding of search results that the search route answers with.
 */
#pragma once

#include "http/json.hpp"
#include "modules/search/service.hpp"

namespace tobaro::search {

http::Json results_to_json(const Results& r);

}  // namespace tobaro::search
