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

import { failureText } from '../../admin/failure-text';
import { BusyService } from '../../core/feedback/busy.service';
import { StorageKeys, isUsableShopId, localStore } from '../../core/session/storage-keys';
import { grouped } from '../../shared/amounts';
import { Pager } from '../../shared/pager/pager';
import { pageCount, pageOf } from '../../shared/paging';
import {
  initials,
  num,
  portfolioTotals,
  rowColour,
  shownCustomers,
  tierLabel,
  type Customer,
  type CustomerFilter,
} from '../customer';
import { CustomersService } from '../customers.service';
import { CustomerFormDialog } from './customer-form-dialog';
import { DunningDialog } from './dunning-dialog';
import { ProfileDialog } from './profile-dialog';

/** "Gestion des Clients & CRM": the customer file, its figures and its dialogs. */
@Component({
  selector: 'app-list-client',
  imports: [RouterLink, Pager, ProfileDialog, CustomerFormDialog, DunningDialog],
  templateUrl: './list-client.html',
  styleUrls: ['../../shared/screens.css', '../customers.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ListClientComponent implements OnInit {
  private readonly customers = inject(CustomersService);
  private readonly busy = inject(BusyService);
  private readonly toasts = inject(ToastrService);
  private readonly destroyRef = inject(DestroyRef);

  protected readonly all = signal<Customer[]>([]);
  protected readonly filter = signal<CustomerFilter>('all');
  protected readonly search = signal('');
  protected readonly page = signal(1);
  protected readonly shopName = signal<string | null>(null);

  protected readonly profileOf = signal<Customer | null>(null);
  /** The edited customer; `null` inside means a creation. */
  protected readonly editing = signal<{ customer: Customer | null } | null>(null);
  protected readonly deleting = signal<Customer | null>(null);
  protected readonly deletingBusy = signal(false);
  protected readonly reminding = signal<Customer | null>(null);

  protected readonly totals = computed(() => portfolioTotals(this.all()));
  protected readonly overdueCount = computed(() => this.totals().overdue);
  protected readonly shown = computed(() =>
    shownCustomers(this.all(), this.filter(), this.search()),
  );
  protected readonly pages = computed(() => pageCount(this.shown().length));
  protected readonly rows = computed(() => pageOf(this.shown(), this.page()));

  protected readonly money = (n: number | null | undefined) => grouped(num(n));
  protected readonly value = num;
  protected readonly initials = initials;
  protected readonly colour = rowColour;
  protected readonly tier = tierLabel;

  ngOnInit(): void {
    this.loadShop();
    this.load();
  }

  protected setFilter(f: CustomerFilter): void {
    this.filter.set(f);
    this.page.set(1);
  }

  protected setSearch(text: string): void {
    this.search.set(text);
    this.page.set(1);
  }

  protected canRemind(c: Customer): boolean {
    return num(c.total_dette) > 0 && (c.telephone ?? '').trim() !== '';
  }

  protected openCreate(): void {
    this.editing.set({ customer: null });
  }

  protected openEdit(c: Customer): void {
    this.editing.set({ customer: c });
  }

  protected saved(): void {
    this.editing.set(null);
    this.load();
  }

  protected confirmDelete(): void {
    const c = this.deleting();
    if (c === null || this.deletingBusy()) return;
    this.deletingBusy.set(true);
    this.customers
      .remove(c.id)
      .pipe(
        finalize(() => {
          this.deletingBusy.set(false);
          this.deleting.set(null);
        }),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: () => {
          this.toasts.success('Client supprimé avec succès', 'Succès');
          this.load();
        },
        error: (failure: unknown) =>
          this.toasts.error(
            failureText(failure, 'Impossible de supprimer ce client', ['message']),
            'Erreur',
          ),
      });
  }

  private loadShop(): void {
    const id = localStore.get(StorageKeys.boutiqueId);
    if (!isUsableShopId(id)) return;
    this.customers
      .getShop(id as string)
      .pipe(takeUntilDestroyed(this.destroyRef))
      .subscribe({
        next: (shop) => this.shopName.set(shop?.nom ?? null),
        error: () => undefined,
      });
  }

  private load(): void {
    this.busy.show('Chargement du portefeuille clients...');
    this.customers
      .getCustomers()
      .pipe(
        finalize(() => this.busy.hide()),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (list) => {
          this.all.set(list);
          this.page.set(Math.min(this.page(), pageCount(this.shown().length)));
        },
        error: () => this.toasts.error('Erreur lors du chargement des clients', 'Erreur'),
      });
  }
}
