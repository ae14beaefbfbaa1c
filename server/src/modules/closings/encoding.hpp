#pragma once

#include "http/json.hpp"
#include "modules/closings/service.hpp"

namespace tobaro::closings {

// The closing record; counts must be whole numbers of 0 or more (one 422 listing each).
ClosingInput read_closing(const http::Json& body);

http::Json session_to_json(const SessionStatus& status);
// Both field sets of a Ticket Z: the flat ones of the closing screen and the nested ones of the
// report list (`cloture_par` is the name as text, read by both).
http::Json ticket_to_json(const TicketZ& ticket);
http::Json report_to_json(const ReportRow& report);
http::Json reports_to_json(const ReportPage& page, std::int64_t current, std::int64_t per_page);

}  // namespace tobaro::closings
