import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  OnInit,
  computed,
  inject,
  input,
  signal,
} from '@angular/core';
import { takeUntilDestroyed } from '@angular/core/rxjs-interop';
import { ActivatedRoute, Router, RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { StorageKeys, localStore } from '../../core/session/storage-keys';
import { grouped } from '../../shared/amounts';
import { dayText } from '../../shared/dates';
import {
  expenseProblems,
  expenseRecord,
  expenseTypes,
  fieldsOf,
  newExpenseFields,
  paymentMethods,
  titleCase,
  type ExpenseField,
  type ExpenseFields,
} from '../expense';
import { ExpensesService } from '../expenses.service';

/** 128 random bits as hex. */
function freshKey(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

/** "Enregistrer une Dépense" / "Modifier la Dépense": one expense, created or changed. */
@Component({
  selector: 'app-expense-form',
  imports: [RouterLink],
  templateUrl: './expense-form.html',
  styleUrls: ['../../shared/screens.css', '../expenses.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ExpenseForm implements OnInit {
  private readonly expenses = inject(ExpensesService);
  private readonly busy = inject(BusyService);
  private readonly toasts = inject(ToastrService);
  private readonly router = inject(Router);
  private readonly route = inject(ActivatedRoute);
  private readonly destroyRef = inject(DestroyRef);

  /** The device's clock, for the preset date. */
  readonly now = input<() => Date>(() => new Date());

  protected readonly types = expenseTypes();
  protected readonly methods = paymentMethods();
  protected readonly id = signal<string | null>(null);
  protected readonly fields = signal<ExpenseFields>(newExpenseFields(new Date(), null));
  protected readonly saving = signal(false);

  protected readonly problems = computed(() => expenseProblems(this.fields()));
  protected readonly valid = computed(() => Object.keys(this.problems()).length === 0);
  protected readonly amountShown = computed(() => {
    const n = Number(this.fields().montant);
    return grouped(Number.isFinite(n) ? n : 0);
  });

  protected readonly title = titleCase;
  protected readonly day = dayText;

  /** One key per creation: a resend after a lost answer is recorded once. */
  private sent: { content: string; key: string } | null = null;

  ngOnInit(): void {
    this.fields.set(newExpenseFields(this.now()(), localStore.get(StorageKeys.boutiqueId)));
    const id = this.route.snapshot.paramMap.get('id');
    if (id) {
      this.id.set(id);
      this.loadExpense(id);
    }
  }

  protected set(field: ExpenseField, value: string): void {
    this.fields.update((f) => ({ ...f, [field]: value }));
  }

  protected submit(): void {
    if (!this.valid() || this.saving()) return;
    const record = expenseRecord(this.fields());
    const id = this.id();
    this.saving.set(true);
    this.busy.show('Traitement en cours...');
    const call = id
      ? this.expenses.update(id, record)
      : this.expenses.create({ ...record, idempotency_key: this.keyFor(JSON.stringify(record)) });
    call
      .pipe(
        finalize(() => {
          this.saving.set(false);
          this.busy.hide();
        }),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: () => {
          this.sent = null;
          this.toasts.success(id ? 'Dépense mise à jour' : 'Dépense créée avec succès', 'Succès');
          void this.router.navigate(['/expenses/list']);
        },
        error: () =>
          this.toasts.error(
            id ? 'Erreur lors de la mise à jour' : 'Erreur lors de la création',
            'Erreur',
          ),
      });
  }

  private keyFor(content: string): string {
    if (this.sent?.content !== content) this.sent = { content, key: freshKey() };
    return this.sent.key;
  }

  private loadExpense(id: string): void {
    this.busy.show('Traitement en cours...');
    this.expenses
      .get(id)
      .pipe(
        finalize(() => this.busy.hide()),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (e) => this.fields.set(fieldsOf(e)),
        error: () => {
          this.toasts.error('Erreur lors du chargement de la dépense', 'Erreur');
          void this.router.navigate(['/expenses']);
        },
      });
  }
}
