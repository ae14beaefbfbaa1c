import {
  ChangeDetectionStrategy,
  Component,
  ViewEncapsulation,
  computed,
  input,
} from '@angular/core';

import { grouped, groupedQuantity } from '../../shared/amounts';
import { dayTimeText } from '../../shared/dates';
import { amountOf } from '../books';
import { movementReference, type MovementItem, type MovementJournal } from '../movements';

/**
 * The audit report a print of the page shows (A4 landscape); the buttons
 * print the service's PDF instead. Global styles: the page rules and the
 * hiding of the shell must reach outside the screen.
 */
@Component({
  selector: 'app-inventory-print',
  template: `
    <div class="pf-printable pf-inventory">
      <h1>Rapport d'Audit Journalier</h1>
      <h2>Journal d'Inventaire &amp; Mouvements de Stock</h2>
      <p>
        <strong>{{ shop() }}</strong> — Période: {{ start() || 'Origine' }} au
        {{ end() || 'Ce jour' }} — Filtre : {{ flow() }}
        @if (search().trim() !== '') {
          — « {{ search() }} »
        }
      </p>
      <table class="pf-totals">
        <tr>
          <td>
            Total Entrées<br /><strong>{{ qty(journal().stats?.totalEntrees) }}</strong>
          </td>
          <td>
            Total Sorties<br /><strong>{{ qty(journal().stats?.totalSorties) }}</strong>
          </td>
          <td>
            Valeur Entrante<br /><strong>{{ money(journal().stats?.valeurAchatEntrante) }}</strong>
          </td>
          <td>
            Variation Nette<br /><strong>{{ money(variation()) }}</strong>
          </td>
        </tr>
      </table>
      <table class="pf-lines">
        <thead>
          <tr>
            <th>Réf / Date</th>
            <th>Article</th>
            <th>Nature / Motif</th>
            <th>Qté</th>
            <th>Val. Unit</th>
            <th>Remise</th>
            <th>Impact</th>
          </tr>
        </thead>
        <tbody>
          @for (m of items(); track $index) {
            <tr>
              <td>{{ ref(m) }} {{ when(m) }}</td>
              <td>{{ m.produit?.nom ?? m.description }}</td>
              <td>{{ m.type ?? (m.isReturn ? 'retour' : 'vente') }} / {{ m.description }}</td>
              <td>{{ signedQty(m) }}</td>
              <td>{{ money(m.prix_vente ?? m.prix_achat) }}</td>
              <td>{{ money(m.remise ?? m.totalRemise) }}</td>
              <td>{{ money(m.impactNet ?? m.montant) }}</td>
            </tr>
          }
        </tbody>
      </table>
      <div class="pf-signatures pf-keep">
        <div>Le Responsable Stock</div>
        <div>Visa Direction / Audit</div>
      </div>
      <p class="pf-foot">
        Document d'audit officiel - Ma Boutique - Rapport généré le {{ openedAt() }}
      </p>
    </div>
  `,
  styleUrls: ['../../shared/printable.css'],
  styles: `
    @media print {
      @page {
        size: A4 landscape;
        margin: 12mm;
      }
      .pf-inventory {
        font-family: Roboto, Arial, sans-serif;
        font-size: 8pt;
      }
      .pf-inventory table {
        width: 100%;
        border-collapse: collapse;
        margin: 3mm 0;
      }
      .pf-inventory .pf-lines th,
      .pf-inventory .pf-lines td {
        border: 0.5pt solid #999;
        padding: 1mm;
      }
      .pf-inventory .pf-signatures {
        display: flex !important;
        justify-content: space-between;
        margin-top: 10mm;
      }
      .pf-inventory .pf-signatures div {
        width: 45%;
        height: 25mm;
        border: 0.5pt solid #000;
        padding: 2mm;
      }
    }
  `,
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class InventoryPrint {
  readonly journal = input.required<MovementJournal>();
  readonly items = input.required<readonly MovementItem[]>();
  readonly start = input.required<string>();
  readonly end = input.required<string>();
  readonly flow = input.required<string>();
  readonly search = input.required<string>();
  readonly unit = input.required<string>();
  readonly openedAt = input.required<string>();

  protected readonly shop = computed(() => this.journal().boutique?.nom || 'Ma Boutique');
  protected readonly variation = computed(
    () =>
      amountOf(this.journal().stats?.valeurVenteSortante) -
      amountOf(this.journal().stats?.valeurAchatEntrante),
  );
  protected readonly money = (n: unknown) => grouped(amountOf(n));
  protected readonly qty = (n: unknown) => `${groupedQuantity(amountOf(n))} ${this.unit()}`;
  protected readonly ref = movementReference;

  /** day/month hours:minutes of the item's own date. */
  protected when(m: MovementItem): string {
    const text = dayTimeText(m.date ?? m.date_paiement ?? m.created_at);
    return text.replace(/\/\d{4}/, '');
  }

  protected signedQty(m: MovementItem): string {
    const q = groupedQuantity(amountOf(m.quantite ?? m.totalQuantite));
    if (m.type === 'paiement') return '-';
    const out = m.type === 'retrait' || (m.isGroup && !m.isReturn);
    return `${out ? '-' : '+'}${q}`;
  }
}
