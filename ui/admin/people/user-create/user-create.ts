import { ChangeDetectionStrategy, Component, OnInit, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { FormBuilder, ReactiveFormsModule, Validators } from '@angular/forms';
import { ActivatedRoute, Router, RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { map } from 'rxjs';

import { AuthService } from '../../../core/session/auth.service';
import type { PermissionKey } from '../../../core/session/roles';
import {
  ACCOUNT_PASSWORD_MIN,
  accountBody,
  accountChanges,
  accountFromRecord,
  type AccountFormValue,
  type LoadedAccount,
} from '../account-form';
import { StaffService, type ShopChoice } from '../staff.service';
import { isOwner, roleChoices } from '../staff-rules';

/** A delegated permission as the owner's check boxes show it. */
interface PermissionBox {
  readonly key: PermissionKey;
  readonly title: string;
  readonly explanation: string;
}

const PERMISSION_BOXES: readonly PermissionBox[] = [
  {
    key: 'can_reappro',
    title: 'Réapprovisionnement',
    explanation: "Autoriser l'ajout de stock (entrées marchandises)",
  },
  {
    key: 'can_change_prices',
    title: 'Modification des Prix',
    explanation: "Autoriser le changement des prix d'achat et de vente",
  },
  {
    key: 'can_view_ca',
    title: "Chiffre d'Affaires",
    explanation: 'Consulter le CA global et mensuel (inclus pour Comptable)',
  },
  {
    key: 'can_view_margins',
    title: 'Marges & Bénéfices',
    explanation: "Voir les prix d'achat, coûts et marges bénéficiaires",
  },
];

const CREATING_NOTE =
  "Créez un nouveau compte pour votre personnel. Attribuez le rôle approprié pour restreindre l'accès aux modules sensibles.";
const EDITING_NOTE =
  "Modifiez les informations d'accès ou changez le rôle de l'utilisateur. Laissez le mot de passe vide si vous ne souhaitez pas le changer.";

const PERMISSIONS_NOTE =
  " Par défaut, seul l'Admin principal dispose de ces droits. Cochez ceux que vous souhaitez accorder à cet utilisateur. ";

/** Shop ids come as numbers or text depending on who wrote them. */
function sameShop(a: unknown, b: unknown): boolean {
  return String(a) === String(b);
}

/** Creates a staff account, or edits the one whose id ends the address. */
@Component({
  selector: 'app-user-create',
  imports: [ReactiveFormsModule, RouterLink],
  templateUrl: './user-create.html',
  styleUrls: ['../../../shared/screens.css', '../people.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class UserCreate implements OnInit {
  private readonly staff = inject(StaffService);
  private readonly auth = inject(AuthService);
  private readonly toasts = inject(ToastrService);
  private readonly router = inject(Router);

  protected readonly form = inject(FormBuilder).nonNullable.group({
    name: ['', Validators.required],
    email: ['', [Validators.required, Validators.email]],
    role: ['vendeur', Validators.required],
    boutique_id: [null as string | number | null, Validators.required],
    password: ['', [Validators.required, Validators.minLength(ACCOUNT_PASSWORD_MIN)]],
    can_reappro: [false],
    can_change_prices: [false],
    can_view_ca: [false],
    can_view_margins: [false],
  });

  protected readonly editId: string | null = inject(ActivatedRoute).snapshot.paramMap.get('id');
  private readonly role = this.auth.getRole();
  protected readonly owner = isOwner(this.role);
  protected readonly roles = roleChoices(this.role);
  protected readonly permissionBoxes = PERMISSION_BOXES;
  protected readonly permissionsNote = PERMISSIONS_NOTE;
  protected readonly securityNote = this.editId === null ? CREATING_NOTE : EDITING_NOTE;
  protected readonly sameShop = sameShop;
  protected readonly shops = signal<readonly ShopChoice[]>([]);
  protected readonly saving = signal(false);
  /** The edited account as it was read: only what differs from it is sent. */
  private loaded: LoadedAccount | null = null;
  /** The form's validity as the submit button follows it, loaded values included. */
  protected readonly invalid = toSignal(
    this.form.statusChanges.pipe(map((status) => status !== 'VALID')),
    {
      initialValue: this.form.invalid,
    },
  );

  ngOnInit(): void {
    this.staff.shops().subscribe({
      next: (list) => this.shops.set(list),
      error: (failure: unknown) => console.error('Chargement des boutiques impossible', failure),
    });
    if (this.editId !== null) this.loadAccount(this.editId);
  }

  private loadAccount(id: string): void {
    const password = this.form.controls.password;
    password.clearValidators();
    password.updateValueAndValidity();
    this.staff.readUser(id).subscribe({
      next: (user) => {
        this.loaded = accountFromRecord(user);
        this.form.patchValue(this.loaded);
      },
      error: () => {
        this.toasts.error('Utilisateur non trouvé', 'Erreur');
        void this.router.navigateByUrl('/users/list');
      },
    });
  }

  /** Choosing the accountant's role grants the turnover; leaving it takes nothing back. */
  protected chooseRole(): void {
    if (this.form.controls.role.value === 'comptable')
      this.form.controls.can_view_ca.setValue(true);
  }

  protected passwordInvalid(): boolean {
    const password = this.form.controls.password;
    return password.invalid && password.touched;
  }

  protected save(): void {
    if (this.form.invalid || this.saving()) return;
    const editing = this.editId !== null;
    if (editing && this.loaded === null) return;
    const value = this.form.getRawValue() as AccountFormValue;
    const call =
      this.editId !== null && this.loaded !== null
        ? this.staff.updateUser(this.editId, accountChanges(this.loaded, value))
        : this.staff.createUser(accountBody(value));
    this.saving.set(true);
    call.subscribe({
      next: () => {
        this.saving.set(false);
        this.toasts.success(
          editing ? 'Compte et permissions mis à jour' : 'Utilisateur créé avec succès',
          'Succès',
        );
        void this.router.navigateByUrl('/users/list');
      },
      error: () => {
        this.saving.set(false);
        this.toasts.error("Erreur lors de l'enregistrement", 'Erreur');
      },
    });
  }
}
