#pragma once

#include <string>

#include "modules/closings/service.hpp"
#include "modules/invoices/data.hpp"

namespace tobaro::printing {

// The 80 mm receipt of a sale, as printer bytes.
std::string sale_ticket(const invoices::InvoiceData& sale);
// The Ticket Z of a closing, as printer bytes: the lines of the closing screen's ticket.
std::string ticket_z(const closings::TicketZ& ticket);

}  // namespace tobaro::printing
