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
import { Router } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { grouped } from '../../shared/amounts';
import { dayTimeText } from '../../shared/dates';
import { num, profileOf, rowColour, tierLabel, type Customer } from '../customer';
import { CustomersService } from '../customers.service';

type ProfileTab = 'sales' | 'payments' | 'info';

/** "360°": everything the shop knows of one customer. */
@Component({
  selector: 'app-customer-profile-dialog',
  templateUrl: './profile-dialog.html',
  styleUrls: ['../../shared/screens.css', '../customers.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ProfileDialog implements OnInit {
  private readonly customers = inject(CustomersService);
  private readonly toasts = inject(ToastrService);
  private readonly router = inject(Router);
  private readonly destroyRef = inject(DestroyRef);

  readonly customer = input.required<Customer>();
  readonly closed = output<void>();
  readonly edit = output<Customer>();

  protected readonly loading = signal(true);
  protected readonly profile = signal(profileOf(null));
  protected readonly tab = signal<ProfileTab>('sales');

  /** The loaded record when there is one, else the row the dialog opened with. */
  protected readonly client = computed<Customer>(() => ({
    ...this.customer(),
    ...(this.profile().client ?? {}),
  }));

  protected readonly money = (n: number | null | undefined) => grouped(num(n));
  protected readonly value = num;
  protected readonly when = dayTimeText;
  protected readonly tier = tierLabel;
  protected readonly colour = rowColour;

  ngOnInit(): void {
    this.customers
      .getProfile(this.customer().id)
      .pipe(
        finalize(() => this.loading.set(false)),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (p) => this.profile.set(p),
        error: () => this.toasts.error('Impossible de charger la fiche 360° du client', 'Erreur'),
      });
  }

  protected paid(statut: string | null | undefined): boolean {
    return statut === 'payee' || statut === 'validee';
  }

  protected openInvoice(id: number): void {
    this.closed.emit();
    void this.router.navigate(['/clients/facture', id]);
  }
}
