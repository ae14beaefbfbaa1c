#include "modules/backup/routes.hpp"

#include "modules/backup/encoding.hpp"
#include "util/time.hpp"

namespace tobaro::backup {

using http::Request;
using http::Response;

namespace {

constexpr std::string_view kSqlContentType = "application/sql; charset=utf-8";

// The dump, handed to the server one part at a time.
class DumpBody : public http::BodyStream {
 public:
  explicit DumpBody(std::unique_ptr<AccountDump> dump) : dump_(std::move(dump)) {}
  bool next(std::string& out) override { return dump_->next(out); }

 private:
  std::unique_ptr<AccountDump> dump_;
};

}  // namespace

void register_routes(http::RouteRegistry& routes, std::shared_ptr<BackupService> service) {
  routes.get("/api/backup/stats", [service](Request& request) {
    return Response::json(encode_stats(service->stats(request.auth->account_id)));
  });
  routes.get("/api/backup/download", [service](Request& request) {
    // Opened here, before any byte is sent: a dump that cannot start is still a plain refusal.
    auto body = std::make_shared<DumpBody>(service->open_dump(request.auth->account_id));
    Response response = Response::streamed(std::string(kSqlContentType), std::move(body));
    response.headers.set("Content-Disposition",
                         "attachment; filename=\"" + dump_file_name(util::today_utc()) + "\"");
    return response;
  });
}

}  // namespace tobaro::backup
