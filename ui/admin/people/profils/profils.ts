import { ChangeDetectionStrategy, Component, OnInit, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import {
  FormBuilder,
  ReactiveFormsModule,
  Validators,
  type AbstractControl,
  type ValidationErrors,
} from '@angular/forms';
import { RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize, map } from 'rxjs';

import { BusyService } from '../../../core/feedback/busy.service';
import { AuthService } from '../../../core/session/auth.service';
import { StorageKeys, localStore } from '../../../core/session/storage-keys';
import { PartageReseau } from '../partage-reseau/partage-reseau';
import { PROFILE_PASSWORD_MIN, profileBody, type ProfileFormValue } from '../profile-body';
import { StaffService } from '../staff.service';
import { CHART_CLASSES } from './chart-classes';

/** The screen's texts whose surrounding blanks belong to them. */
const TEXTS = {
  badge: ' Configuration & Référentiel ',
  badEmail: ' Veuillez entrer une adresse email valide. ',
  shortPassword: ' Le mot de passe doit contenir au moins 8 caractères. ',
  sessionNotice:
    " Pour garantir l'intégrité de vos clôtures journalières et opérations de caisse, ne partagez jamais votre mot de passe administrateur. ",
} as const;

type SettingsTab = 'profil' | 'devise' | 'plan';

/** A new password goes with the current one. */
function currentPasswordGiven(group: AbstractControl): ValidationErrors | null {
  const { password, current_password } = group.value as ProfileFormValue;
  return password !== '' && current_password === '' ? { currentPassword: true } : null;
}

/** One's own account (name, e-mail, password) and the currency and accounting references. */
@Component({
  selector: 'app-profils',
  imports: [ReactiveFormsModule, RouterLink, PartageReseau],
  templateUrl: './profils.html',
  styleUrls: ['../../../shared/screens.css', '../people.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class Profils implements OnInit {
  private readonly staff = inject(StaffService);
  private readonly auth = inject(AuthService);
  private readonly busy = inject(BusyService);
  private readonly toasts = inject(ToastrService);

  protected readonly form = inject(FormBuilder).nonNullable.group(
    {
      nom: [''],
      email: ['', [Validators.required, Validators.email]],
      password: ['', Validators.minLength(PROFILE_PASSWORD_MIN)],
      current_password: [''],
    },
    { validators: currentPasswordGiven },
  );

  protected readonly role = this.auth.getRole() || 'Utilisateur';
  protected readonly shopName = localStore.get(StorageKeys.boutiqueNom) || 'Boutique Principale';
  protected readonly chartClasses = CHART_CLASSES;
  protected readonly texts = TEXTS;
  protected readonly tab = signal<SettingsTab>('profil');
  protected readonly name = signal('');
  protected readonly email = signal('');
  protected readonly saving = signal(false);
  /** The id the profile was read under; the stored user id until it answers. */
  private profileId: string | number | null = this.auth.getUserId();

  protected readonly invalid = toSignal(
    this.form.statusChanges.pipe(map((status) => status !== 'VALID')),
    {
      initialValue: this.form.invalid,
    },
  );
  /** The current password is asked for only once a new one is typed. */
  protected readonly changingPassword = toSignal(
    this.form.controls.password.valueChanges.pipe(map((v) => v !== '')),
    {
      initialValue: false,
    },
  );

  ngOnInit(): void {
    this.loadProfile();
  }

  private loadProfile(): void {
    this.busy.show('Gestion des paramètres...');
    this.staff
      .readProfile(this.profileId === null ? '' : String(this.profileId))
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: (profile) => {
          if (profile?.id !== undefined && profile.id !== null) this.profileId = profile.id;
          this.name.set(profile?.name ?? '');
          this.email.set(profile?.email ?? '');
          this.form.patchValue({ nom: profile?.name ?? '', email: profile?.email ?? '' });
        },
        error: () => this.toasts.error('Impossible de charger les données du profil', 'Erreur'),
      });
  }

  protected showsError(field: 'email' | 'password'): boolean {
    const control = this.form.controls[field];
    return control.invalid && (control.touched || control.dirty);
  }

  protected save(): void {
    if (this.form.invalid || this.saving() || this.profileId === null) return;
    const body = profileBody(this.form.getRawValue());
    this.saving.set(true);
    this.staff.updateProfile(this.profileId, body).subscribe({
      next: () => {
        this.saving.set(false);
        this.name.set(body.nom);
        this.email.set(body.email);
        this.form.patchValue({ password: '', current_password: '' });
        this.form.controls.password.markAsPristine();
        this.form.controls.password.markAsUntouched();
        this.toasts.success('Profil mis à jour avec succès', 'Succès');
      },
      error: () => {
        this.saving.set(false);
        this.toasts.error('Erreur lors de la mise à jour', 'Erreur');
      },
    });
  }
}
