#include "modules/history/routes.hpp"

#include "http/request.hpp"
#include "http/response.hpp"

namespace tobaro::history {

using http::Json;
using http::Request;
using http::Response;

namespace {

// The list, encoded a few hundred sales at a time as the server sends it, straight from the
// query: tens of megabytes are never held, and the first sales leave while the rest is read.
class HistoryBody : public http::BodyStream {
 public:
  explicit HistoryBody(std::unique_ptr<HistoryStream> sales) : sales_(std::move(sales)) {}

  bool next(std::string& out) override {
    constexpr int kPerPart = 500;
    if (!started_) {
      out += '[';
      started_ = true;
    }
    for (int i = 0; i < kPerPart; ++i) {
      if (!sales_->next(sale_)) {
        out += ']';
        return false;
      }
      if (!first_) out += ',';
      first_ = false;
      append_history_row(out, sale_);
    }
    return true;
  }

 private:
  std::unique_ptr<HistoryStream> sales_;
  HistorySale sale_;  // refilled for each sale
  bool started_ = false;
  bool first_ = true;
};

}  // namespace

void register_routes(http::RouteRegistry& routes, std::shared_ptr<HistoryService> service) {
  routes.get("/api/historique", [service](Request& request) {
    return Response::streamed(std::string(http::kJsonContentType),
                              std::make_shared<HistoryBody>(service->list(*request.boutique_id)));
  });
  // The correction panel reads the first element of a list.
  routes.get("/api/historique/{id}", [service](Request& request) {
    return Response::json_text(200, service->one(*request.boutique_id, request.id_param("id")));
  });
  routes.post("/api/retourvente", [service](Request& request) {
    const ReturnInput input = read_return_record(request.json());
    service->apply_return(*request.auth, *request.boutique_id, input);
    return Response::json(Json{{"message", texts::kReturned}});
  });
  // The screen cancels with a GET; POST and DELETE do the same for clients that do not send
  // a change of data as a read. Never cached: the dispatcher marks every answer no-store.
  const auto cancel = [service](Request& request) {
    service->cancel(*request.auth, *request.boutique_id, request.id_param("id"));
    Response response = Response::json(Json{{"message", texts::kCancelled}});
    response.headers.set("Cache-Control", "no-store");
    return response;
  };
  routes.get("/api/annulevente/{id}", cancel);
  routes.post("/api/annulevente/{id}", cancel);
  routes.del("/api/annulevente/{id}", cancel);
}

}  // namespace tobaro::history
