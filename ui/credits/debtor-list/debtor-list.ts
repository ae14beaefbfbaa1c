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
import { Router, RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { StorageKeys, isUsableShopId, localStore } from '../../core/session/storage-keys';
import { grouped } from '../../shared/amounts';
import { CreditsService } from '../credits.service';
import {
  agingBalanceOf,
  debtorInitials,
  debtorMatches,
  lateness,
  type AgeFilter,
  type AgingBalance,
  type Debtor,
} from '../reminder';
import { ReminderDialog } from './reminder-dialog';

/** "Balance Âgée & Recouvrement": who owes what, by age, with reminders. */
@Component({
  selector: 'app-debtor-list',
  imports: [RouterLink, ReminderDialog],
  templateUrl: './debtor-list.html',
  styleUrls: ['../../shared/screens.css', '../credits.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class DebtorList implements OnInit {
  private readonly credits = inject(CreditsService);
  private readonly busy = inject(BusyService);
  private readonly toasts = inject(ToastrService);
  private readonly router = inject(Router);
  private readonly destroyRef = inject(DestroyRef);

  protected readonly balance = signal<AgingBalance>(agingBalanceOf(null));
  protected readonly shopName = signal<string | null>(null);
  protected readonly filter = signal<AgeFilter>('all');
  protected readonly search = signal('');
  protected readonly reminding = signal<Debtor | null>(null);

  protected readonly shown = computed(() =>
    this.balance().debtors.filter((d) => debtorMatches(d, this.filter(), this.search())),
  );

  protected readonly money = (n: number | null | undefined) => grouped(n ?? 0);
  protected readonly initials = debtorInitials;
  protected readonly lateness = lateness;

  ngOnInit(): void {
    this.loadShop();
    this.loadBalance();
  }

  /** An amount of an age column: " <n> F", or "-" when nothing is owed there. */
  protected bucket(n: number | null | undefined): string {
    return (n ?? 0) > 0 ? ` ${grouped(n ?? 0)} F ` : '-';
  }

  protected openCredits(d: Debtor): void {
    void this.router.navigate(['/credits/list'], { queryParams: { search: d.nom ?? '' } });
  }

  protected printPage(): void {
    window.print();
  }

  private loadShop(): void {
    const id = localStore.get(StorageKeys.boutiqueId);
    if (!isUsableShopId(id)) return;
    this.credits
      .getShop(id as string)
      .pipe(takeUntilDestroyed(this.destroyRef))
      .subscribe({
        next: (shop) => this.shopName.set(shop?.nom ?? null),
        error: () => undefined,
      });
  }

  private loadBalance(): void {
    this.busy.show('Analyse de la balance âgée des créances...');
    this.credits
      .getAgingBalance()
      .pipe(
        finalize(() => this.busy.hide()),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (b) => this.balance.set(b),
        error: () => this.toasts.error('Erreur de chargement du rapport de balance âgée', 'Erreur'),
      });
  }
}
