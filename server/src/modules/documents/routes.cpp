#include "modules/documents/routes.hpp"

#include "http/request.hpp"
#include "http/response.hpp"

namespace tobaro::documents {

void register_routes(http::RouteRegistry& routes, std::shared_ptr<DocumentService> service) {
  routes.post("/api/pdf/generate", [service](http::Request& request) {
    PdfFile file = service->generate(*request.boutique_id, request.json());
    http::Response response;
    response.headers.set("Content-Type", "application/pdf");
    // Inline: the print path opens it in a window; the download path names the file itself.
    response.headers.set("Content-Disposition", "inline; filename=\"" + file.filename + "\"");
    response.headers.set("Cache-Control", "no-store");
    response.body = std::move(file.bytes);
    return response;
  });
}

}  // namespace tobaro::documents
