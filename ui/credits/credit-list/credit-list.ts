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
import { ActivatedRoute, Router, RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { grouped } from '../../shared/amounts';
import { dayText } from '../../shared/dates';
import { Pager } from '../../shared/pager/pager';
import { pageCount, pageOf } from '../../shared/paging';
import { CreditsService } from '../credits.service';
import { amountOf, creditMatches, initialOf, type CreditRow } from '../credit-file';

/** Every credit sale of the shop with what is still owed, searched by customer. */
@Component({
  selector: 'app-credit-list',
  imports: [RouterLink, Pager],
  templateUrl: './credit-list.html',
  styleUrls: ['../../shared/screens.css', '../credits.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CreditList implements OnInit {
  private readonly credits = inject(CreditsService);
  private readonly busy = inject(BusyService);
  private readonly toasts = inject(ToastrService);
  private readonly router = inject(Router);
  private readonly route = inject(ActivatedRoute);
  private readonly destroyRef = inject(DestroyRef);

  protected readonly rows = signal<CreditRow[]>([]);
  protected readonly search = signal('');
  protected readonly page = signal(1);

  protected readonly matching = computed(() =>
    this.rows().filter((r) => creditMatches(r, this.search())),
  );
  protected readonly pages = computed(() => pageCount(this.matching().length));
  protected readonly shown = computed(() => pageOf(this.matching(), this.page()));

  protected readonly money = (n: unknown) => grouped(amountOf(n));
  protected readonly day = dayText;
  protected readonly initial = initialOf;

  ngOnInit(): void {
    this.search.set(this.route.snapshot.queryParamMap.get('search') ?? '');
    this.load();
  }

  protected setSearch(text: string): void {
    this.search.set(text);
    this.page.set(1);
  }

  protected open(row: CreditRow): void {
    void this.router.navigate(['/credits/detail', row.id]);
  }

  private load(): void {
    this.busy.show('Chargement des crédits...');
    this.credits
      .getCredits()
      .pipe(
        finalize(() => this.busy.hide()),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (rows) => this.rows.set(rows),
        error: () => this.toasts.error('Erreur de chargement des crédits', 'Erreur'),
      });
  }
}
