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

import { BusyService } from '../../core/feedback/busy.service';
import { ProductService } from '../catalogue/product.service';
import {
  categoryName,
  purchaseCost,
  referenceText,
  sellingPrice,
  stockQuantity,
  type ProductRecord,
} from '../../shared/product-record';
import { grouped } from '../../shared/amounts';
import { keyFor, type SentWrite } from '../../shared/idempotency';
import {
  ADJUSTMENT_REASONS,
  adjustmentBody,
  adjustmentGap,
  signedDifference,
  stepCount,
} from '../catalogue/stock-adjustment';

function bodyMessage(failure: unknown): string | undefined {
  const body = (failure as { error?: unknown } | null)?.error;
  const message = (body as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message !== '' ? message : undefined;
}

/** Sets one product's stock to the quantity counted on the shelf, with the reason. */
@Component({
  selector: 'app-stock-adjustment-dialog',
  template: `
    @let p = product();
    <div class="overlay">
      <div class="dialog" role="dialog" aria-labelledby="adjust-title">
        <div class="head">
          <div>
            <h2 id="adjust-title">Inventaire Physique / Ajustement</h2>
            <p class="muted">Régularisation des écarts de stock réel constaté</p>
          </div>
          <button type="button" class="btn small" aria-label="Fermer" (click)="closed.emit()">
            ×
          </button>
        </div>
        <p>
          <strong>{{ p.nom }}</strong> — Ref: {{ ref(p) }} — {{ category(p) }}
        </p>
        <p>Stock Théorique {{ theoretical }} {{ unit() }}</p>
        <p class="muted">Prix Achat: {{ money(cost) }} F · Prix Vente: {{ money(price) }} F</p>

        <label for="adjust-count">Quantité Physique Réelle Constatée *</label>
        <p class="muted">Comptage physique en rayon</p>
        <div class="actions">
          <button type="button" class="btn small" (click)="step(-1)">-1</button>
          <input
            id="adjust-count"
            type="number"
            min="0"
            [value]="counted()"
            (input)="setCounted($any($event.target).value)"
          />
          <span>{{ unit() }}</span>
          <button type="button" class="btn small" (click)="step(1)">+1</button>
        </div>
        <div class="actions">
          @for (s of [-10, -5, 5, 10]; track s) {
            <button type="button" class="btn small" (click)="step(s)">
              {{ s > 0 ? '+' + s : s }}
            </button>
          }
          <button
            type="button"
            class="btn small"
            title="Rétablir à la quantité théorique"
            (click)="counted.set(theoretical)"
          >
            Rétablir ({{ theoretical }})
          </button>
          <button
            type="button"
            class="btn small"
            title="Déclarer une rupture totale"
            (click)="counted.set(0)"
          >
            Rupture (0)
          </button>
        </div>

        @let g = gap();
        <p data-test="adjust-gap">
          {{ g.label }}
          @if (g.difference !== 0) {
            <strong>{{ signed(g.difference) }} {{ unit() }}</strong>
          }
        </p>
        <p>Impact financier estimé (au coût d'achat) : {{ g.sign }}{{ money(g.impact) }} F</p>

        <label for="adjust-motif">Motif de la régularisation *</label>
        <select
          id="adjust-motif"
          class="field"
          [value]="motif()"
          (change)="motif.set($any($event.target).value)"
        >
          @for (r of reasons; track r.value) {
            <option [value]="r.value">{{ r.label }}</option>
          }
        </select>
        <label for="adjust-note">Observation ou référence du PV d'inventaire</label>
        <textarea
          id="adjust-note"
          class="field"
          placeholder="Ex: PV d'inventaire du 26/09 signé par le responsable de boutique..."
          [value]="note()"
          (input)="note.set($any($event.target).value)"
        ></textarea>
        <footer>
          <button type="button" class="btn" [disabled]="sending()" (click)="closed.emit()">
            Annuler
          </button>
          <button type="button" class="btn primary" [disabled]="sending()" (click)="save()">
            Enregistrer la Régularisation
          </button>
        </footer>
      </div>
    </div>
  `,
  styleUrl: '../../shared/screens.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class StockAdjustmentDialog implements OnInit {
  private readonly products = inject(ProductService);
  private readonly toasts = inject(ToastrService);
  private readonly busy = inject(BusyService);

  readonly product = input.required<ProductRecord>();
  readonly unit = input('Unités');
  readonly closed = output<void>();
  readonly saved = output<number>();

  protected readonly reasons = ADJUSTMENT_REASONS;
  protected theoretical = 0;
  protected cost = 0;
  protected price = 0;
  protected readonly counted = signal(0);
  protected readonly motif = signal(ADJUSTMENT_REASONS[0].value);
  protected readonly note = signal('');
  protected readonly sending = signal(false);
  /** The count last sent and its key: a retry of the same count is applied once. */
  private sent: SentWrite | null = null;
  protected readonly gap = computed(() =>
    adjustmentGap(this.counted(), this.theoretical, this.cost),
  );

  protected readonly ref = referenceText;
  protected readonly category = categoryName;
  protected readonly money = grouped;
  protected readonly signed = signedDifference;

  ngOnInit(): void {
    const p = this.product();
    this.theoretical = stockQuantity(p);
    this.cost = purchaseCost(p);
    this.price = sellingPrice(p);
    this.counted.set(this.theoretical);
  }

  protected setCounted(text: string): void {
    this.counted.set(text === '' ? 0 : Number(text));
  }

  protected step(by: number): void {
    this.counted.set(stepCount(this.counted(), by));
  }

  protected save(): void {
    const counted = this.counted();
    if (!(counted >= 0)) {
      this.toasts.warning(
        'La quantité physique constatée ne peut pas être négative.',
        'Validation',
      );
      return;
    }
    const fields = [this.product().id, counted, this.motif(), this.note()] as const;
    this.sent = keyFor(this.sent, JSON.stringify(fields));
    this.sending.set(true);
    this.busy.show();
    this.products
      .adjustStock(adjustmentBody(...fields, this.sent.key))
      .pipe(
        finalize(() => {
          this.sending.set(false);
          this.busy.hide();
        }),
      )
      .subscribe({
        next: (answer) => {
          this.toasts.success(answer?.message || 'Stock régularisé avec succès !', 'Succès');
          this.saved.emit(counted);
        },
        error: (failure: unknown) =>
          this.toasts.error(
            bodyMessage(failure) ?? 'Erreur lors de la régularisation du stock.',
            'Erreur',
          ),
      });
  }
}
