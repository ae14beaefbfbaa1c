import { ChangeDetectionStrategy, Component, ViewEncapsulation, input } from '@angular/core';

import type { Invoice } from './invoice-data';
import {
  customerOnPrintedTicket,
  francs,
  quantity,
  money,
  ticketPrintPayment,
  ticketPrintTotals,
} from './invoice-rows';

/**
 * The 80 mm receipt as the page prints it. Global styles, like the A4
 * layout's: the receipt's paper size must replace the page's.
 */
@Component({
  selector: 'app-invoice-ticket-print',
  templateUrl: './invoice-ticket-print.html',
  styleUrls: ['../../shared/printable.css', './invoice-ticket-print.css'],
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class InvoiceTicketPrint {
  readonly invoice = input.required<Invoice>();

  protected readonly francs = francs;
  protected readonly money = money;
  protected readonly quantity = quantity;
  protected readonly customer = customerOnPrintedTicket;
  protected readonly totals = ticketPrintTotals;
  protected readonly payment = ticketPrintPayment;
}
