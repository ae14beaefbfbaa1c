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
import { dayText } from '../../shared/dates';
import {
  deleteQuestion,
  expenseAmount,
  methodBadge,
  titleCase,
  type Expense,
  type ExpensePage,
} from '../expense';
import { ExpensesService } from '../expenses.service';

/** "Gestion des Dépenses": the shop's expenses, paged by the service, with deletion. */
@Component({
  selector: 'app-expense-list',
  imports: [RouterLink],
  templateUrl: './expense-list.html',
  styleUrls: ['../../shared/screens.css', '../expenses.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ExpenseList implements OnInit {
  private readonly expenses = inject(ExpensesService);
  private readonly busy = inject(BusyService);
  private readonly toasts = inject(ToastrService);
  private readonly destroyRef = inject(DestroyRef);

  protected readonly page = signal<ExpensePage>({
    data: [],
    current_page: 1,
    last_page: 1,
    total: 0,
  });
  protected readonly doomed = signal<Expense | null>(null);
  protected readonly pages = computed(() =>
    Array.from({ length: this.page().last_page }, (_, i) => i + 1),
  );

  protected readonly day = dayText;
  protected readonly badge = methodBadge;
  protected readonly kind = titleCase;
  protected readonly money = (e: Expense) => grouped(expenseAmount(e));
  protected readonly question = deleteQuestion;

  ngOnInit(): void {
    this.load(1);
  }

  protected goTo(n: number): void {
    if (n < 1 || n > this.page().last_page) return;
    this.load(n);
  }

  protected confirmDelete(): void {
    const e = this.doomed();
    if (!e) return;
    this.doomed.set(null);
    this.busy.show('Chargement des dépenses...');
    this.expenses
      .delete(e.id)
      .pipe(
        finalize(() => this.busy.hide()),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: () => {
          this.toasts.success('Dépense supprimée avec succès', 'Succès');
          this.load(1);
        },
        error: () => this.toasts.error('Erreur lors de la suppression', 'Erreur'),
      });
  }

  private load(n: number): void {
    this.busy.show('Chargement des dépenses...');
    this.expenses
      .list(n)
      .pipe(
        finalize(() => this.busy.hide()),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (page) => this.page.set(page),
        error: () => this.toasts.error('Erreur lors du chargement des dépenses', 'Erreur'),
      });
  }
}
