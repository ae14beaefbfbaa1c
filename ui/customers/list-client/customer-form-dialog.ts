import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  OnInit,
  computed,
  inject,
  input,
  output,
  signal,
} from '@angular/core';
import { takeUntilDestroyed } from '@angular/core/rxjs-interop';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { failureText } from '../../admin/failure-text';
import { newIdempotencyKey } from '../../credits/installment';
import { blankForm, formOf, type Customer, type CustomerForm } from '../customer';
import { CustomersService } from '../customers.service';

type TextField = 'nom' | 'telephone' | 'email' | 'adresse' | 'nif' | 'rccm' | 'notes';

/** "Nouveau Client" / "Modifier la Fiche Client". */
@Component({
  selector: 'app-customer-form-dialog',
  templateUrl: './customer-form-dialog.html',
  styleUrls: ['../../shared/screens.css', '../customers.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CustomerFormDialog implements OnInit {
  private readonly customers = inject(CustomersService);
  private readonly toasts = inject(ToastrService);
  private readonly destroyRef = inject(DestroyRef);

  /** The customer edited, or null for a creation. */
  readonly customer = input<Customer | null>(null);
  readonly closed = output<void>();
  readonly saved = output<void>();

  protected readonly form = signal<CustomerForm>(blankForm());
  protected readonly sending = signal(false);
  protected readonly editing = computed(() => this.customer() !== null);
  protected readonly nameMissing = computed(() => this.form().nom === '');
  /** One key per opening: a creation sent twice (a retry, a double click) makes one customer. */
  private readonly key = newIdempotencyKey();

  ngOnInit(): void {
    const c = this.customer();
    this.form.set(c ? formOf(c) : blankForm());
  }

  protected setText(field: TextField, value: string): void {
    this.form.update((f) => ({ ...f, [field]: value }));
  }

  protected setCeiling(value: string): void {
    const n = value.trim() === '' ? null : Number(value);
    this.form.update((f) => ({
      ...f,
      plafond_credit: n === null || !Number.isFinite(n) ? null : n,
    }));
  }

  protected submit(): void {
    if (this.sending()) return;
    const f = this.form();
    if (f.nom.trim() === '') {
      this.toasts.warning('Le nom du client est obligatoire', 'Attention');
      return;
    }
    const id = this.customer()?.id ?? null;
    const call =
      id === null ? this.customers.create(f, this.key) : this.customers.update({ ...f, id });
    const [done, fallback] =
      id === null
        ? ['Nouveau client enregistré avec succès', 'Erreur lors de la création']
        : ['Client mis à jour avec succès', 'Erreur lors de la mise à jour'];
    this.sending.set(true);
    call
      .pipe(
        finalize(() => this.sending.set(false)),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: () => {
          this.toasts.success(done, 'Succès');
          this.saved.emit();
        },
        error: (failure: unknown) =>
          this.toasts.error(failureText(failure, fallback, ['message']), 'Erreur'),
      });
  }
}
