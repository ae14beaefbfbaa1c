import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  OnInit,
  computed,
  inject,
  signal,
} from '@angular/core';
import { takeUntilDestroyed } from '@angular/core/rxjs-interop';
import { RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { grouped } from '../../shared/amounts';
import { initials, num, rankingBar, tierColour, tierLabel, type RankedCustomer } from '../customer';
import { CustomersService } from '../customers.service';

/** "Clients Fidèles & Palmarès": the ten best customers. */
@Component({
  selector: 'app-client-fidele',
  imports: [RouterLink],
  templateUrl: './client-fidele.html',
  styleUrls: ['../../shared/screens.css', '../customers.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ClientFideleComponent implements OnInit {
  private readonly customers = inject(CustomersService);
  private readonly busy = inject(BusyService);
  private readonly toasts = inject(ToastrService);
  private readonly destroyRef = inject(DestroyRef);

  protected readonly ranking = signal<RankedCustomer[]>([]);
  /** Second, first, third: the podium's order from left to right. */
  protected readonly podium = computed(() => {
    const [first, second, third] = this.ranking();
    return [
      second ? { entry: second, place: 2 } : null,
      first ? { entry: first, place: 1 } : null,
      third ? { entry: third, place: 3 } : null,
    ];
  });

  protected readonly money = (n: number | null | undefined) => grouped(num(n));
  protected readonly initials = initials;
  protected readonly colour = tierColour;
  protected readonly tier = tierLabel;
  protected readonly bar = rankingBar;

  ngOnInit(): void {
    this.busy.show('Calcul du classement de fidélité...');
    this.customers
      .getRanking()
      .pipe(
        finalize(() => this.busy.hide()),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (list) => this.ranking.set(list),
        error: () => this.toasts.error('Erreur lors du chargement des clients fidèles', 'Erreur'),
      });
  }
}
