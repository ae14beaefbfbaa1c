/*
 * Declares the hook that adds the document routes to a RouteRegistry, sharing one DocumentService
 * among them.
 */
#pragma once

#include <memory>

#include "http/route_registry.hpp"
#include "modules/documents/document_service.hpp"

namespace tobaro::documents {

void register_document_routes(http::RouteRegistry& routes,
                              std::shared_ptr<DocumentService> service);

}  // namespace tobaro::documents
