import { ChangeDetectionStrategy, Component, computed, input, signal } from '@angular/core';

import { grouped } from '../../shared/amounts';
import { dayText } from '../../shared/dates';
import { Pager } from '../../shared/pager/pager';
import { pageCount, pageOf } from '../../shared/paging';
import { amountOf, balanceSide, type LedgerAccount } from '../books';

/** Lines of one account drawn at once: the cash account of a busy year has thousands. */
const LINES_PER_PAGE = 50;

/** One account of the general ledger: its totals, its balance and its lines, paged. */
@Component({
  selector: 'app-ledger-card',
  imports: [Pager],
  template: `
    <article class="card ledger-card" data-test="ledger-card">
      <header>
        <div>
          <span class="badge">{{ account().compte?.numero }}</span>
          <strong> {{ account().compte?.libelle }}</strong>
        </div>
        <div>
          Total Débit : {{ money(account().total_debit) }} FCFA • Total Crédit :
          {{ money(account().total_credit) }} FCFA
        </div>
        <span
          data-test="ledger-balance"
          [class]="balance().side === 'Débiteur' ? 'pill ok' : 'pill bad'"
          >{{ ' Solde : ' + balance().side + ' ' + money(balance().amount) + ' FCFA ' }}</span
        >
      </header>
      <table>
        <thead>
          <tr>
            <th>Date</th>
            <th>N° Pièce</th>
            <th>Journal</th>
            <th>Libellé de l'écriture</th>
            <th class="num">Débit (FCFA)</th>
            <th class="num">Crédit (FCFA)</th>
            <th class="num">Solde Progressif</th>
          </tr>
        </thead>
        <tbody>
          @for (m of shown(); track $index) {
            <tr data-test="ledger-line">
              <td>{{ day(m.date) }}</td>
              <td>{{ m.numero_piece }}</td>
              <td>{{ m.journal }}</td>
              <td>{{ m.libelle }}</td>
              <td class="num">{{ side(m.debit) }}</td>
              <td class="num">{{ side(m.credit) }}</td>
              <td
                class="num"
                [class.success-text]="amount(m.solde_progressif) >= 0"
                [class.danger-text]="amount(m.solde_progressif) < 0"
              >
                {{ money(m.solde_progressif) }}
              </td>
            </tr>
          }
        </tbody>
      </table>
      <div class="no-print">
        <app-pager [page]="page()" [pages]="pages()" (pageChange)="page.set($event)" />
      </div>
    </article>
  `,
  styleUrls: ['../../shared/screens.css', '../accounting.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class LedgerCard {
  readonly account = input.required<LedgerAccount>();

  protected readonly page = signal(1);
  private readonly lines = computed(() => this.account().mouvements ?? []);
  protected readonly pages = computed(() => pageCount(this.lines().length, LINES_PER_PAGE));
  protected readonly shown = computed(() => pageOf(this.lines(), this.page(), LINES_PER_PAGE));
  protected readonly balance = computed(() => balanceSide(this.account().solde_final));

  protected readonly amount = amountOf;
  protected readonly money = (n: unknown) => grouped(amountOf(n));
  protected readonly day = dayText;
  protected side(value: unknown): string {
    const n = amountOf(value);
    return n === 0 ? '-' : grouped(n);
  }
}
