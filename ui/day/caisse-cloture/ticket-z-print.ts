import {
  ChangeDetectionStrategy,
  Component,
  ViewEncapsulation,
  computed,
  input,
} from '@angular/core';

import type { TicketZ } from '../day-shapes';
import { closingTicket } from '../ticket-z';

/**
 * The closing's receipt, on screen and alone on the page when printed.
 * Global styles, like the sale receipt's: its paper must replace the page's.
 */
@Component({
  selector: 'app-ticket-z-print',
  template: `
    @let t = ticket();
    <div class="tz-ticket pf-printable" data-test="ticket-z">
      <div class="tz-center">
        <div class="tz-shop">{{ t.shop }}</div>
        <div>{{ t.address }}</div>
        <div>Tél : {{ t.phone }}</div>
      </div>
      <hr class="tz-rule" />
      <div class="tz-center tz-strong">*** TICKET Z - CLÔTURE ***</div>
      <div class="tz-center">Date : {{ t.date }} à {{ t.time }}</div>
      <div class="tz-center">Opérateur : {{ t.operator }}</div>
      <hr class="tz-rule" />
      <div class="tz-section">FLUX ESPÈCES :</div>
      @for (line of t.cash; track line.label) {
        <div class="tz-pair" [class.tz-strong]="line.strong">
          <span>{{ line.label }}</span><span>{{ line.value }}</span>
        </div>
      }
      <hr class="tz-rule" />
      <div class="tz-section">AUTRES MODES :</div>
      @for (line of t.others; track line.label) {
        <div class="tz-pair">
          <span>{{ line.label }}</span><span>{{ line.value }}</span>
        </div>
      }
      <hr class="tz-rule" />
      <div class="tz-section">SYNTHÈSE DU JOUR :</div>
      @for (line of t.summary; track line.label) {
        <div class="tz-pair" [class.tz-strong]="line.strong">
          <span>{{ line.label }}</span><span>{{ line.value }}</span>
        </div>
      }
      <div class="tz-center">Total transactions : {{ t.sales }} vente(s)</div>
      @if (t.notes) {
        <hr class="tz-rule" />
        <div>Remarques : {{ t.notes }}</div>
      }
      <hr class="tz-rule" />
      <div class="tz-center tz-strong">*** FIN DE RAPPORT Z ***</div>
      <div class="tz-center">Tobaro Cloud POS • Clôture Certifiée</div>
    </div>
  `,
  styleUrls: ['../../shared/printable.css', '../ticket-print.css'],
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TicketZPrint {
  readonly data = input.required<TicketZ>();

  protected readonly ticket = computed(() => closingTicket(this.data()));
}
