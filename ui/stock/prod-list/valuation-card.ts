import { ChangeDetectionStrategy, Component, inject, input, output, signal } from '@angular/core';

import { AuthService } from '../../core/session/auth.service';
import type { StockValuation } from '../catalogue/product.service';
import { grouped, groupedQuantity } from '../../shared/amounts';

/** The stock's worth at cost and at price, its health, and its breakdown by category. */
@Component({
  selector: 'app-valuation-card',
  template: `
    @let v = valuation();
    <section class="card" data-test="valuation">
      <div class="head">
        <span class="badge">Valorisation du Stock</span>
        <div class="actions">
          <button type="button" class="btn small" (click)="breakdown.set(!breakdown())">
            {{ breakdown() ? 'Masquer détails' : 'Ventilation par Catégorie' }}
          </button>
          <button
            type="button"
            class="btn small"
            title="Recalculer la valorisation"
            (click)="refresh.emit()"
          >
            ⟳
          </button>
        </div>
      </div>
      <div class="grid">
        <div class="tile">
          Stock Total<strong>{{ quantity(v.total_quantite_physique) }} {{ unit() }}</strong>
          <span class="muted">{{ v.total_articles_distincts }} références</span>
        </div>
        @if (margins) {
          <div class="tile">
            Valeur d'Achat<strong>{{ money(v.total_valeur_achat) }} F</strong
            ><span class="muted">Coût d'acquisition</span>
          </div>
        }
        <div class="tile">
          Valeur de Vente<strong>{{ money(v.total_valeur_vente) }} F</strong
          ><span class="muted">Chiffre potentiel</span>
        </div>
        @if (margins) {
          <div class="tile">
            Marge Potentielle<strong>+{{ money(v.marge_brute_potentielle) }} F</strong>
            <span class="muted">Taux moyen: {{ v.taux_marge_moyen }}%</span>
          </div>
        }
        <div class="tile">
          Santé du Stock
          <strong>
            <span title="Articles en rupture totale">{{ v.articles_en_rupture }} rupture(s) </span>
            <span title="Articles à stock faible (<= 5)">{{ v.articles_stock_faible }} bas </span>
          </strong>
        </div>
      </div>
      @if (breakdown() && v.categories && v.categories.length > 0) {
        <h2>Répartition par Catégorie de Produits</h2>
        <div class="grid">
          @for (c of v.categories; track c.nom) {
            <div class="tile">
              <strong>{{ c.nom }}</strong>
              {{ quantity(c.quantite_totale) }} unités ({{ c.articles_count }} réf.)
              <div>{{ money(c.valeur_vente) }} F</div>
              @if (margins) {
                <div class="muted">Achat: {{ money(c.valeur_achat) }} F</div>
              }
            </div>
          }
        </div>
      }
    </section>
  `,
  styleUrl: '../../shared/screens.css',
  styles: ':host { padding: 0; }',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ValuationCard {
  readonly valuation = input.required<StockValuation>();
  readonly unit = input('Unités');
  readonly refresh = output<void>();

  protected readonly margins = inject(AuthService).canViewMargins();
  protected readonly breakdown = signal(false);
  protected readonly money = (n: number | undefined) => grouped(n ?? 0);
  protected readonly quantity = (n: number | undefined) => groupedQuantity(n ?? 0);
}
