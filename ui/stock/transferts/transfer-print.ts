import { ChangeDetectionStrategy, Component, ViewEncapsulation, input } from '@angular/core';

import { TransferDocument } from './transfer-document';
import type { Transfer } from './transfer-model';

/**
 * The page set-up of each print format lives in its own component, so that
 * only the chosen one's rules are in the page when it prints: global styles
 * of a component leave with its last instance.
 */
@Component({
  selector: 'app-transfer-print-a4',
  imports: [TransferDocument],
  template: `<div class="td-printable td-a4">
    <app-transfer-document [transfer]="transfer()" [financial]="financial()" format="a4" />
  </div>`,
  styleUrl: './transfer-print-a4.css',
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TransferPrintA4 {
  readonly transfer = input.required<Transfer>();
  readonly financial = input(false);
}

@Component({
  selector: 'app-transfer-print-ticket',
  imports: [TransferDocument],
  template: `<div class="td-printable">
    <app-transfer-document [transfer]="transfer()" [financial]="financial()" format="ticket" />
  </div>`,
  styleUrl: './transfer-print-ticket.css',
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TransferPrintTicket {
  readonly transfer = input.required<Transfer>();
  readonly financial = input(false);
}
