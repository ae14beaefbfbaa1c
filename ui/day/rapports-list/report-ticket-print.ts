import {
  ChangeDetectionStrategy,
  Component,
  ViewEncapsulation,
  computed,
  input,
} from '@angular/core';

import type { TicketZ } from '../day-shapes';
import { reportTicket } from '../ticket-z';

/** A report's Ticket Z, on screen and alone on the page when printed (global styles). */
@Component({
  selector: 'app-report-ticket-print',
  template: `
    @let t = ticket();
    <div class="tz-ticket pf-printable" data-test="report-ticket">
      <div class="tz-center">
        <div class="tz-shop">{{ t.shop }}</div>
        <div>{{ t.address }}</div>
        <div>Tél: {{ t.phone }}</div>
      </div>
      <hr class="tz-rule" />
      <div class="tz-center tz-strong">TICKET Z DE CLÔTURE N° {{ t.number }}</div>
      <div class="tz-center">Date: {{ t.date }} • Heure: {{ t.time }}</div>
      <div class="tz-center">Opérateur: {{ t.operator }}</div>
      <hr class="tz-rule" />
      <div class="tz-section">1. CHIFFRE D'AFFAIRES</div>
      @for (line of t.turnover; track line.label) {
        <div class="tz-pair" [class.tz-strong]="line.strong">
          <span>{{ line.label }}</span><span>{{ line.value }}</span>
        </div>
      }
      <hr class="tz-rule" />
      <div class="tz-section">2. DÉCAISSEMENTS &amp; CHARGES</div>
      @for (line of t.outflows; track line.label) {
        <div class="tz-pair">
          <span>{{ line.label }}</span><span>{{ line.value }}</span>
        </div>
      }
      <hr class="tz-rule" />
      <div class="tz-section">3. RAPPROCHEMENT CAISSE</div>
      @for (line of t.drawer; track line.label) {
        <div class="tz-pair" [class.tz-strong]="line.strong">
          <span>{{ line.label }}</span><span>{{ line.value }}</span>
        </div>
      }
      <hr class="tz-rule" />
      <div class="tz-center tz-strong">*** FIN TICKET Z - CLÔTURE OFFICIELLE ***</div>
    </div>
  `,
  styleUrls: ['../../shared/printable.css', '../ticket-print.css'],
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ReportTicketPrint {
  readonly data = input.required<TicketZ>();

  protected readonly ticket = computed(() => reportTicket(this.data()));
}
