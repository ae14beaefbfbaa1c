import { ChangeDetectionStrategy, Component, computed } from '@angular/core';
import type { Observable } from 'rxjs';

import { sheetGap, type BalanceSheet, type Period, type StatementLine } from '../books';
import { BooksPrintHead } from '../print-head';
import { StatementScreen } from '../statement-screen';

interface SheetSection {
  readonly title: string;
  readonly empty: string;
  readonly lines: readonly StatementLine[];
}

/** Assets against liabilities at the end of the period, and the service's verdict on their balance. */
@Component({
  selector: 'app-bilan',
  imports: [BooksPrintHead],
  templateUrl: './bilan.html',
  styleUrls: ['../../shared/screens.css', '../accounting.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class Bilan extends StatementScreen<BalanceSheet> {
  protected readonly failureText = 'Erreur lors du calcul du Bilan.';
  protected readonly pdfType = 'bilan';
  protected readonly pdfName = 'bilan';
  protected readonly gap = computed(() => sheetGap(this.statement()));

  protected readonly assets = computed<SheetSection[]>(() => {
    const actif = this.statement()?.actif;
    return [
      {
        title: ' Actif Immobilisé (Classe 2) ',
        empty: 'Aucune immobilisation enregistrée.',
        lines: actif?.immobilise ?? [],
      },
      {
        title: ' Actif Circulant (Stocks & Créances) ',
        empty: 'Aucun actif circulant enregistré.',
        lines: actif?.circulant ?? [],
      },
      {
        title: ' Trésorerie - Actif (Banques, Caisses) ',
        empty: 'Aucune trésorerie active enregistrée.',
        lines: actif?.tresorerie ?? [],
      },
    ];
  });

  protected readonly liabilities = computed<SheetSection[]>(() => {
    const passif = this.statement()?.passif;
    return [
      {
        title: ' Capitaux Propres & Résultat ',
        empty: 'Aucun capital enregistré.',
        lines: passif?.capitaux ?? [],
      },
      {
        title: ' Passif Circulant (Dettes Fournisseurs & Tiers) ',
        empty: 'Aucune dette circulante enregistrée.',
        lines: passif?.circulant ?? [],
      },
      {
        title: ' Trésorerie - Passif (Découverts bancaires) ',
        empty: 'Aucun découvert ou concours bancaire.',
        lines: passif?.tresorerie ?? [],
      },
    ];
  });

  protected fetch(period: Period): Observable<BalanceSheet> {
    return this.books.getBalanceSheet(period);
  }
}
