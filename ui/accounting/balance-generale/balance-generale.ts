import { ChangeDetectionStrategy, Component, computed } from '@angular/core';
import type { Observable } from 'rxjs';

import { trialVerdict, type Period, type TrialBalance } from '../books';
import { BooksPrintHead } from '../print-head';
import { StatementScreen } from '../statement-screen';

/** The six-column trial balance of the period, with the service's verdict on its balance. */
@Component({
  selector: 'app-balance-generale',
  imports: [BooksPrintHead],
  templateUrl: './balance-generale.html',
  styleUrls: ['../../shared/screens.css', '../accounting.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class BalanceGenerale extends StatementScreen<TrialBalance> {
  protected readonly failureText = 'Erreur lors du chargement de la Balance.';
  protected readonly pdfType = 'balance';
  protected readonly pdfName = 'balance';
  protected readonly verdict = computed(() => trialVerdict(this.statement()));
  protected readonly rows = computed(() => this.statement()?.comptes ?? []);

  protected fetch(period: Period): Observable<TrialBalance> {
    return this.books.getTrialBalance(period);
  }
}
