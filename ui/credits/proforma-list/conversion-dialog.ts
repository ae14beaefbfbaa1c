import {
  ChangeDetectionStrategy,
  Component,
  OnInit,
  computed,
  inject,
  input,
  output,
  signal,
} from '@angular/core';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { grouped } from '../../shared/amounts';
import { CreditsService } from '../credits.service';
import {
  conversionMethods,
  receivedPresets,
  changeDue,
  conversionProblem,
  conversionRecord,
  convertedSale,
  openingEntry,
  remainingDue,
  withMethod,
  type ConversionEntry,
  type ConversionMethod,
} from '../conversion';
import { amountOf } from '../credit-file';
import { lineCount, type DocumentRow } from '../documents';

function bodyMessage(failure: unknown): string | undefined {
  const body = (failure as { error?: unknown } | null)?.error;
  const message = (body as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message !== '' ? message : undefined;
}

/** "Convertir en Vente Ferme": a proforma becomes a firm sale, paid now or on credit. */
@Component({
  selector: 'app-conversion-dialog',
  template: `
    @let p = proforma();
    @let e = entry();
    <div class="overlay" (click)="close()">
      <section
        class="dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="conversion-title"
        (click)="$event.stopPropagation()"
      >
        <h2 id="conversion-title">Convertir en Vente Ferme</h2>
        <p class="muted">Bordereau Pro-forma #{{ p.id }}</p>
        <p>Cette action va officialiser la vente :</p>
        <ul>
          <li>Les stocks réels seront automatiquement déduits.</li>
          <li>Une facture commerciale officielle sera émise.</li>
          <li>L'écriture comptable SYSCOHADA sera générée.</li>
        </ul>
        <div class="pair">
          <span>Client :</span><strong>{{ p.client?.nom || 'Client Anonyme' }}</strong>
        </div>
        @if (p.client?.telephone) {
          <div class="pair">
            <span>Téléphone :</span><span>{{ p.client?.telephone }}</span>
          </div>
        }
        <div class="pair">
          <span>Nombre d'articles :</span><span>{{ lines() }} article(s)</span>
        </div>
        <div class="pair">
          <span>Total à Régler :</span
          ><strong data-test="conversion-total">{{ money(total()) }} FCFA</strong>
        </div>

        <p><strong> Moyen de Règlement : </strong></p>
        <div class="methods">
          @for (m of methods; track m.value) {
            <button
              type="button"
              class="btn small"
              [class.active]="e.method === m.value"
              (click)="choose(m.value)"
            >
              {{ m.label }}
            </button>
          }
        </div>

        @if (e.method === 'credit') {
          <label for="conversion-advance"> Avance Initiale (Acompte) : </label>
          <input
            id="conversion-advance"
            class="field"
            type="number"
            min="0"
            placeholder="0 si aucune avance"
            [value]="e.advance || ''"
            (input)="setAdvance($any($event.target).value)"
          />
          <div class="pair">
            <span>Solde restant dû par le client :</span>
            <strong data-test="conversion-remaining">{{ money(remaining()) }} FCFA</strong>
          </div>
        } @else {
          <label for="conversion-received">Montant Reçu du Client :</label>
          <button type="button" class="btn small" (click)="setReceived(total())">
            Montant exact ({{ money(total()) }} F)
          </button>
          <input
            id="conversion-received"
            class="field"
            type="number"
            min="0"
            placeholder="Montant remis en FCFA"
            [value]="e.received"
            (input)="setReceived($any($event.target).value)"
          />
          <div class="chips">
            @for (v of presets; track v) {
              <button type="button" class="btn small" (click)="setReceived(v)">
                {{ money(v) }}
              </button>
            }
          </div>
          <div class="pair">
            <span>Monnaie à rendre :</span>
            <strong data-test="conversion-change">{{ money(change()) }} FCFA</strong>
          </div>
        }

        <footer>
          <button type="button" class="btn" (click)="close()">Annuler</button>
          <button
            type="button"
            class="btn primary"
            data-test="conversion-confirm"
            [disabled]="sending()"
            (click)="confirm()"
          >
            {{ sending() ? 'Conversion en cours...' : 'Confirmer la Vente & Facturer' }}
          </button>
        </footer>
      </section>
    </div>
  `,
  styleUrls: ['../../shared/screens.css', '../credits.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ConversionDialog implements OnInit {
  private readonly credits = inject(CreditsService);
  private readonly toasts = inject(ToastrService);

  readonly proforma = input.required<DocumentRow>();
  readonly closed = output<void>();
  /** The sale to open: the answer's `venteID`, else its `factID`, else the proforma's id. */
  readonly converted = output<number | string>();

  protected readonly methods = conversionMethods();
  protected readonly presets = receivedPresets();
  protected readonly entry = signal<ConversionEntry>(openingEntry(0));
  protected readonly sending = signal(false);

  protected readonly total = computed(() => amountOf(this.proforma().montant_total));
  protected readonly lines = computed(() => lineCount(this.proforma()));
  protected readonly change = computed(() => changeDue(this.total(), this.entry().received));
  protected readonly remaining = computed(() => remainingDue(this.total(), this.entry().advance));
  protected readonly money = grouped;

  ngOnInit(): void {
    this.entry.set(openingEntry(this.total()));
  }

  protected choose(method: ConversionMethod): void {
    this.entry.set(withMethod(this.entry(), method, this.total()));
  }

  protected setReceived(value: number | string): void {
    this.entry.update((e) => ({ ...e, received: value === '' ? 0 : Number(value) }));
  }

  protected setAdvance(value: string): void {
    this.entry.update((e) => ({ ...e, advance: value === '' ? 0 : Number(value) }));
  }

  protected close(): void {
    if (!this.sending()) this.closed.emit();
  }

  protected confirm(): void {
    if (this.sending()) return;
    const total = this.total();
    const problem = conversionProblem(total, this.entry());
    if (problem) {
      this.toasts.warning(problem, 'Attention');
      return;
    }
    const id = Number(this.proforma().id);
    this.sending.set(true);
    this.credits
      .convertProforma(id, conversionRecord(total, this.entry()))
      .pipe(finalize(() => this.sending.set(false)))
      .subscribe({
        next: (answer) => {
          this.toasts.success(
            'Bordereau pro-forma converti en vente définitive avec succès !',
            'Succès',
          );
          this.converted.emit(convertedSale(answer, id));
        },
        error: (failure: unknown) =>
          this.toasts.error(
            bodyMessage(failure) ?? 'Erreur lors de la conversion du pro-forma',
            'Erreur',
          ),
      });
  }
}
