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
import { finalize } from 'rxjs';

import { grouped } from '../../shared/amounts';
import { isoDay } from '../../shared/dates';
import { CreditsService } from '../credits.service';
import {
  installmentModes,
  installmentDone,
  installmentProblem,
  installmentRecord,
  newIdempotencyKey,
  shortcutAmount,
} from '../installment';

/** What the form needs to know of the file. */
export interface InstallmentTarget {
  readonly id: number;
  readonly customer: string;
  readonly balance: number;
}

function bodyMessage(failure: unknown): string | undefined {
  const body = (failure as { error?: unknown } | null)?.error;
  const message = (body as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message !== '' ? message : undefined;
}

/**
 * "Enregistrer un Versement": one installment on a credit file. The form
 * keeps one idempotency key from its opening to its closing, so a send the
 * till repeats (a lost answer, a second click) is recorded once.
 */
@Component({
  selector: 'app-installment-dialog',
  template: `
    @let t = target();
    <div class="overlay">
      <section class="dialog" role="dialog" aria-modal="true" aria-labelledby="installment-title">
        <h2 id="installment-title">Enregistrer un Versement</h2>
        <p class="muted">Vente #{{ t.id }} • {{ t.customer || 'Client' }}</p>
        <p>
          Solde restant dû :
          <strong data-test="installment-balance">{{ money(t.balance) }} FCFA</strong>
        </p>

        <p class="muted">Raccourcis de règlement</p>
        <div class="chips">
          <button type="button" class="btn small" (click)="useShare(25)">
            25% ({{ money(share(25)) }} F)
          </button>
          <button type="button" class="btn small" (click)="useShare(50)">
            50% ({{ money(share(50)) }} F)
          </button>
          <button type="button" class="btn small" (click)="useShare(100)">100% Tout solder</button>
        </div>

        <label for="installment-amount">Montant du versement (FCFA) *</label>
        <input
          id="installment-amount"
          class="field"
          type="number"
          min="0"
          step="1"
          placeholder="0"
          [value]="amount()"
          (input)="setAmount($any($event.target).value)"
        />
        <label for="installment-mode">Mode de paiement *</label>
        <select
          id="installment-mode"
          class="field"
          [value]="mode()"
          (change)="mode.set($any($event.target).value)"
        >
          @for (m of modes; track m.value) {
            <option [value]="m.value" [selected]="m.value === mode()">{{ m.label }}</option>
          }
        </select>
        <label for="installment-date">Date du versement *</label>
        <input
          id="installment-date"
          class="field"
          type="date"
          [value]="date()"
          (input)="date.set($any($event.target).value)"
        />
        <label for="installment-notes">Référence / Note de quittance (Optionnel)</label>
        <input
          id="installment-notes"
          class="field"
          type="text"
          placeholder="Ex: N° transaction Wave, Chèque BDM..."
          [value]="notes()"
          (input)="notes.set($any($event.target).value)"
        />
        <footer>
          <button type="button" class="btn" [disabled]="sending()" (click)="closed.emit()">
            Annuler
          </button>
          <button
            type="button"
            class="btn primary"
            data-test="installment-confirm"
            [disabled]="sending()"
            (click)="confirm()"
          >
            Valider le versement
          </button>
        </footer>
      </section>
    </div>
  `,
  styleUrls: ['../../shared/screens.css', '../credits.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class InstallmentDialog implements OnInit {
  private readonly credits = inject(CreditsService);
  private readonly toasts = inject(ToastrService);

  readonly target = input.required<InstallmentTarget>();
  /** The device's day, for the preset date. */
  readonly today = input<() => Date>(() => new Date());
  readonly closed = output<void>();
  /** The amount recorded. */
  readonly recorded = output<number>();

  protected readonly modes = installmentModes();
  protected readonly amount = signal<number | string>('');
  protected readonly mode = signal('Espèces');
  protected readonly date = signal('');
  protected readonly notes = signal('');
  protected readonly sending = signal(false);
  private key = '';

  protected readonly money = grouped;

  ngOnInit(): void {
    this.amount.set(this.target().balance);
    this.date.set(isoDay(this.today()()));
    this.key = newIdempotencyKey();
  }

  protected share(percent: number): number {
    return shortcutAmount(this.target().balance, percent) ?? 0;
  }

  protected useShare(percent: number): void {
    const value = shortcutAmount(this.target().balance, percent);
    if (value !== null) this.amount.set(value);
  }

  protected setAmount(text: string): void {
    this.amount.set(text);
  }

  protected confirm(): void {
    if (this.sending()) return;
    const t = this.target();
    const raw = this.amount();
    const amount = raw === '' ? 0 : Number(raw);
    const problem = installmentProblem(amount, t.balance);
    if (problem) {
      this.toasts.warning(problem, 'Attention');
      return;
    }
    const record = installmentRecord(
      t.id,
      { amount, date: this.date(), mode: this.mode(), notes: this.notes() },
      this.key,
      isoDay(this.today()()),
    );
    this.sending.set(true);
    this.credits
      .recordInstallment(record)
      .pipe(finalize(() => this.sending.set(false)))
      .subscribe({
        next: () => {
          this.toasts.success(installmentDone(amount), 'Succès');
          this.recorded.emit(amount);
        },
        error: (failure: unknown) =>
          this.toasts.error(
            bodyMessage(failure) ?? "Erreur lors de l'enregistrement du versement",
            'Erreur',
          ),
      });
  }
}
