import { ChangeDetectionStrategy, Component, computed } from '@angular/core';
import type { Observable } from 'rxjs';

import { amountOf, type IncomeStatement, type Period } from '../books';
import { BooksPrintHead } from '../print-head';
import { StatementScreen } from '../statement-screen';

/** Charges (class 6) against products (class 7) and the net result of the period. */
@Component({
  selector: 'app-compte-resultat',
  imports: [BooksPrintHead],
  templateUrl: './compte-resultat.html',
  styleUrls: ['../../shared/screens.css', '../accounting.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CompteResultat extends StatementScreen<IncomeStatement> {
  protected readonly failureText = 'Erreur lors du calcul du Compte de Résultat.';
  protected readonly pdfType = 'compte_resultat';
  protected readonly pdfName = 'compte-resultat';
  protected readonly net = computed(() => amountOf(this.statement()?.resultat_net));

  protected fetch(period: Period): Observable<IncomeStatement> {
    return this.books.getIncomeStatement(period);
  }
}
