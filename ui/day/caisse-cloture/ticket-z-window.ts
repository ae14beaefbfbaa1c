import { ChangeDetectionStrategy, Component, input, output } from '@angular/core';

import type { TicketZ } from '../day-shapes';
import { TicketZPrint } from './ticket-z-print';

/** "Ticket Z de Clôture (80mm)": the receipt with its print, A4 and WhatsApp actions. */
@Component({
  selector: 'app-ticket-z-window',
  imports: [TicketZPrint],
  template: `
    <div class="overlay">
      <section class="dialog narrow" role="dialog" aria-modal="true" aria-labelledby="tz-title">
        <h2 id="tz-title">Ticket Z de Clôture (80mm)</h2>
        <app-ticket-z-print [data]="data()" />
        <footer>
          <button type="button" class="btn" (click)="closed.emit()">Fermer</button>
          <button type="button" class="btn" [disabled]="a4Busy()" (click)="a4.emit()">
            Rapport A4
          </button>
          @if (whatsappLink(); as link) {
            <a class="btn" [href]="link" target="_blank" rel="noopener">Envoyer WhatsApp</a>
          }
          <button
            type="button"
            class="btn primary"
            data-test="ticket-z-print"
            [disabled]="printing()"
            (click)="printed.emit()"
          >
            Imprimer Ticket (80mm)
          </button>
        </footer>
      </section>
    </div>
  `,
  styleUrls: ['../../shared/screens.css', '../day.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TicketZWindow {
  readonly data = input.required<TicketZ>();
  readonly whatsappLink = input<string | null>(null);
  readonly printing = input(false);
  readonly a4Busy = input(false);
  readonly closed = output<void>();
  readonly printed = output<void>();
  readonly a4 = output<void>();
}
