import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  OnInit,
  inject,
  signal,
} from '@angular/core';
import { takeUntilDestroyed } from '@angular/core/rxjs-interop';
import { ToastrService } from 'ngx-toastr';
import { Subject, catchError, EMPTY, switchMap } from 'rxjs';

import { failureMessage } from '../failure-text';
import { AccountingService } from '../accounting.service';
import { ACCOUNT_CLASSES, ACCOUNT_TYPES, type Account, type NewAccount } from '../books';

const FRESH_ACCOUNT: NewAccount = {
  numero: '',
  libelle: '',
  classe: 5,
  type: 'actif',
  sens_normal: 'debit',
};

/** The chart of accounts, searched and filtered by class, and the creation of shop sub-accounts. */
@Component({
  selector: 'app-plan-comptable',
  templateUrl: './plan-comptable.html',
  styleUrls: ['../../shared/screens.css', '../accounting.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PlanComptable implements OnInit {
  private readonly books = inject(AccountingService);
  private readonly toasts = inject(ToastrService);
  private readonly destroyRef = inject(DestroyRef);
  private readonly reloads = new Subject<void>();

  protected readonly classes = ACCOUNT_CLASSES;
  protected readonly types = ACCOUNT_TYPES;
  protected readonly accounts = signal<Account[]>([]);
  protected readonly classe = signal<number | null>(null);
  protected readonly search = signal('');
  protected readonly dialogOpen = signal(false);
  protected readonly draft = signal<NewAccount>({ ...FRESH_ACCOUNT });
  protected readonly saving = signal(false);
  protected readonly typeLabel = (type: string) =>
    ACCOUNT_TYPES.find((t) => t.value === type)?.label ?? type;

  ngOnInit(): void {
    // The latest filter wins: an answer to an older keystroke never replaces a newer one.
    this.reloads
      .pipe(
        switchMap(() =>
          this.books.getAccounts({ classe: this.classe(), search: this.search() }).pipe(
            catchError(() => {
              this.toasts.error('Erreur de chargement du plan comptable', 'Erreur');
              return EMPTY;
            }),
          ),
        ),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe((accounts) => this.accounts.set(accounts));
    this.reloads.next();
  }

  protected pickClass(classe: number | null): void {
    this.classe.set(classe);
    this.reloads.next();
  }

  protected setSearch(text: string): void {
    this.search.set(text);
    this.reloads.next();
  }

  protected openDialog(): void {
    this.draft.set({ ...FRESH_ACCOUNT });
    this.dialogOpen.set(true);
  }

  protected edit<K extends keyof NewAccount>(key: K, value: NewAccount[K]): void {
    this.draft.update((d) => ({ ...d, [key]: value }));
  }

  protected save(): void {
    const draft = this.draft();
    if (draft.numero.trim() === '' || draft.libelle.trim() === '') {
      this.toasts.warning('Veuillez remplir tous les champs obligatoires.', 'Attention');
      return;
    }
    if (this.saving()) return;
    this.saving.set(true);
    this.books
      .createAccount({ ...draft, classe: Number(draft.classe) })
      .pipe(takeUntilDestroyed(this.destroyRef))
      .subscribe({
        next: () => {
          this.saving.set(false);
          this.toasts.success('Sous-compte créé avec succès.', 'Succès');
          this.dialogOpen.set(false);
          this.reloads.next();
        },
        error: (failure: unknown) => {
          this.saving.set(false);
          this.toasts.error(
            failureMessage(failure, 'Erreur lors de la création du sous-compte.'),
            'Erreur',
          );
        },
      });
  }
}
