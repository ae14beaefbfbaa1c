import { ChangeDetectionStrategy, Component, ViewEncapsulation, input } from '@angular/core';

import { grouped, groupedQuantity } from '../../shared/amounts';
import { dayText, dayTimeText, stampOf } from '../../shared/dates';
import {
  amountOf,
  isPasserBy,
  type CreditFigures,
  type CreditFile,
  type CreditFileLine,
} from '../credit-file';

/**
 * The statement of a file as a print of the page shows it (the buttons print
 * the service's PDF instead). Its styles are global on purpose: the page
 * rules and the hiding of the shell must reach outside the screen.
 */
@Component({
  selector: 'app-credit-statement-print',
  templateUrl: './credit-statement-print.html',
  styleUrls: ['../../shared/printable.css', './credit-statement-print.css'],
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CreditStatementPrint {
  readonly file = input.required<CreditFile>();
  readonly figures = input.required<CreditFigures>();
  /** When the view was opened: the reference's year and the foot line. */
  readonly openedAt = input.required<Date>();

  protected readonly money = (n: unknown) => grouped(amountOf(n));
  protected readonly quantity = (n: unknown) => groupedQuantity(amountOf(n));
  protected readonly day = dayText;

  protected spacedDay(value: unknown): string {
    const s = stampOf(value);
    return s
      ? `${String(s.day).padStart(2, '0')} / ${String(s.month).padStart(2, '0')} / ${s.year}`
      : '';
  }

  protected customer(file: CreditFile): string {
    return isPasserBy(file.client?.nom) ? 'CLIENT DE PASSAGE' : (file.client?.nom ?? '');
  }

  protected designation(line: CreditFileLine): string {
    return line.produit?.reference || String(line.produit?.id ?? '');
  }

  protected now(): string {
    return dayTimeText(this.openedAt().toISOString());
  }
}
