import {
  ChangeDetectionStrategy,
  Component,
  OnInit,
  inject,
  input,
  output,
  signal,
} from '@angular/core';
import { ToastrService } from 'ngx-toastr';

import { grouped } from '../../shared/amounts';
import { dayOr, reminderLink, reminderMessage, type Debtor } from '../reminder';

/** Days after which an open invoice is marked in the preview. */
const OLD_INVOICE_DAYS = 30;

/**
 * "Relancer": the reminder letter, editable, opened in the messaging
 * service's conversation. The program itself sends nothing and records nothing.
 */
@Component({
  selector: 'app-reminder-dialog',
  template: `
    @let d = debtor();
    <div class="overlay" (click)="closed.emit()">
      <section
        class="dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="reminder-title"
        (click)="$event.stopPropagation()"
      >
        <h2 id="reminder-title">Relance Recouvrement WhatsApp</h2>
        <p>Destinataire : {{ d.nom }} ({{ d.telephone }})</p>
        @if ((d.factures ?? []).length > 0) {
          <p class="muted">Factures Incluses &amp; Échéances</p>
          <ul data-test="reminder-invoices">
            @for (f of d.factures ?? []; track f.id) {
              <li>
                <strong>#FAC-{{ f.id }}</strong> du {{ day(f.date_vente) }}
                <span [class.old]="(f.days ?? 0) > oldDays">
                  (Échéance: {{ day(f.date_echeance) }})
                </span>
                — {{ f.montant_formate }}
              </li>
            }
          </ul>
        }
        <label for="reminder-text"> Message de Relance Personnalisé </label>
        <textarea
          id="reminder-text"
          class="field"
          rows="7"
          [value]="text()"
          (input)="text.set($any($event.target).value)"
        ></textarea>
        <p class="muted">
          Vous pouvez ajuster le texte ci-dessus avant d'ouvrir la conversation WhatsApp.
        </p>
        <p>
          Montant total réclamé : <strong>{{ money(d.total_dette ?? 0) }} FCFA</strong>
        </p>
        <footer>
          <button type="button" class="btn" (click)="closed.emit()">Annuler</button>
          <button type="button" class="btn primary" (click)="send()">
            Ouvrir WhatsApp &amp; Envoyer
          </button>
        </footer>
      </section>
    </div>
  `,
  styleUrls: ['../../shared/screens.css', '../credits.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ReminderDialog implements OnInit {
  private readonly toasts = inject(ToastrService);

  readonly debtor = input.required<Debtor>();
  readonly shopName = input<string | null>(null);
  /** Opens an address outside the program: a new window, which the desktop host hands to the system. */
  readonly openWindow = input<(url: string) => void>((url) => {
    window.open(url, '_blank', 'noopener');
  });
  readonly closed = output<void>();

  protected readonly text = signal('');
  protected readonly oldDays = OLD_INVOICE_DAYS;
  protected readonly money = grouped;
  protected readonly day = dayOr;

  ngOnInit(): void {
    this.text.set(reminderMessage(this.debtor(), this.shopName()));
  }

  protected send(): void {
    const tel = (this.debtor().clean_tel ?? '').trim();
    if (tel === '') {
      this.toasts.warning('Aucun numéro de téléphone valide pour ce client', 'Attention');
      return;
    }
    this.openWindow()(reminderLink(tel, this.text()));
    this.closed.emit();
  }
}
