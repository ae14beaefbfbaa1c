import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  OnInit,
  inject,
  input,
  output,
  signal,
} from '@angular/core';
import { takeUntilDestroyed } from '@angular/core/rxjs-interop';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { reminderLink } from '../../credits/reminder';
import { grouped } from '../../shared/amounts';
import { dayText } from '../../shared/dates';
import {
  defaultDunningText,
  num,
  unpaidCreditSales,
  whatsappNumber,
  type Customer,
  type ProfileSale,
} from '../customer';
import { CustomersService } from '../customers.service';

/** "Relance Recouvrement WhatsApp": the letter of one customer, opened in the messaging service. */
@Component({
  selector: 'app-dunning-dialog',
  template: `
    @let c = customer();
    <div class="overlay" (click)="closed.emit()">
      <section
        class="dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="dunning-title"
        data-test="dunning-dialog"
        (click)="$event.stopPropagation()"
      >
        <h2 id="dunning-title">Relance Recouvrement WhatsApp</h2>
        <p>Destinataire : {{ c.nom }} ({{ c.telephone }})</p>
        @if (loading()) {
          <p class="muted">Récupération des factures et échéances...</p>
        } @else if (invoices().length > 0) {
          <p class="muted">Factures Incluses &amp; Échéances</p>
          <ul data-test="dunning-invoices">
            @for (v of invoices(); track v.id) {
              <li>
                <strong>#FAC-{{ v.id }}</strong> du {{ day(v.date_vente) }} (Échéance:
                {{ day(v.date_echeance) || 'Non spécifiée' }}) — {{ money(v.montant_restant) }} F
              </li>
            }
          </ul>
        }
        <label for="dunning-text">Message de Relance Personnalisé</label>
        <textarea
          id="dunning-text"
          class="field"
          rows="9"
          [value]="text()"
          (input)="text.set($any($event.target).value)"
        ></textarea>
        <p class="muted">
          Ce message comporte le numéro des factures impayées, leurs dates et leurs échéances.
        </p>
        <p>
          Montant total réclamé : <strong>{{ money(c.total_dette) }} FCFA</strong>
        </p>
        <footer>
          <button type="button" class="btn" (click)="closed.emit()">Annuler</button>
          <button type="button" class="btn primary" data-test="send-dunning" (click)="send()">
            Ouvrir WhatsApp &amp; Envoyer
          </button>
        </footer>
      </section>
    </div>
  `,
  styleUrls: ['../../shared/screens.css', '../customers.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DunningDialog implements OnInit {
  private readonly customers = inject(CustomersService);
  private readonly toasts = inject(ToastrService);
  private readonly destroyRef = inject(DestroyRef);

  readonly customer = input.required<Customer>();
  readonly shopName = input<string | null>(null);
  /** Opens an address outside the program: a new window, which the desktop host hands to the system. */
  readonly openWindow = input<(url: string) => void>((url) => {
    window.open(url, '_blank', 'noopener');
  });
  readonly closed = output<void>();

  protected readonly loading = signal(true);
  protected readonly invoices = signal<ProfileSale[]>([]);
  protected readonly text = signal('');
  protected readonly money = (n: number | null | undefined) => grouped(num(n));
  protected readonly day = dayText;

  ngOnInit(): void {
    const fallback = () => defaultDunningText(this.customer(), this.shopName());
    this.text.set(fallback());
    this.customers
      .getProfile(this.customer().id)
      .pipe(
        finalize(() => this.loading.set(false)),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (p) => {
          this.invoices.set(unpaidCreditSales(p));
          this.text.set(p.whatsapp_message ?? fallback());
        },
        error: () => undefined,
      });
  }

  protected send(): void {
    const tel = (this.customer().telephone ?? '').trim();
    if (tel === '') {
      this.toasts.warning('Numéro de téléphone introuvable', 'Attention');
      return;
    }
    this.openWindow()(reminderLink(whatsappNumber(tel), this.text()));
    this.closed.emit();
  }
}
