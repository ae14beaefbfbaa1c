import { ChangeDetectionStrategy, Component, ViewEncapsulation, input } from '@angular/core';

import type { Invoice } from './invoice-data';
import { a4PaymentRows, a4PrintTotals, customerOnA4, money, quantity } from './invoice-rows';

/**
 * The A4 invoice as the page prints it. Its styles are global on purpose:
 * the page rules and the hiding of the shell must reach outside the screen,
 * and they leave with the last instance of this layout.
 */
@Component({
  selector: 'app-invoice-a4-print',
  templateUrl: './invoice-a4-print.html',
  styleUrls: ['../../shared/printable.css', './invoice-a4-print.css'],
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class InvoiceA4Print {
  readonly invoice = input.required<Invoice>();

  protected readonly money = money;
  protected readonly quantity = quantity;
  protected readonly customer = customerOnA4;
  protected readonly payment = a4PaymentRows;
  protected readonly totals = a4PrintTotals;
}
