import { ChangeDetectionStrategy, Component, inject, input, output, signal } from '@angular/core';
import { NonNullableFormBuilder, ReactiveFormsModule, Validators } from '@angular/forms';
import { finalize } from 'rxjs';

import { BusyService } from '../../feedback/busy.service';
import { ApiFailure } from '../../http/api-failure';
import { SetupService, type SetupNature } from '../setup.service';
import { OWNER_PASSWORD_MIN_LENGTH, notBlank, samePasswords } from './owner-form';

type OwnerField = 'name' | 'email' | 'password' | 'confirmation' | 'nom' | 'natureId';

/** What the login screen needs to sign the new owner in. */
export interface OwnerCredentials {
  readonly email: string;
  readonly password: string;
}

/**
 * One-time form of a fresh service: the owner's account and the first shop.
 * The service accepts it once, and only from the machine it runs on.
 */
@Component({
  selector: 'app-creation-proprietaire',
  imports: [ReactiveFormsModule],
  templateUrl: './owner-setup.html',
  styleUrl: './owner-setup.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class OwnerSetup {
  private readonly setup = inject(SetupService);
  private readonly busy = inject(BusyService);

  readonly natures = input<readonly SetupNature[]>([]);
  readonly created = output<OwnerCredentials>();
  /** Another till created the owner first: only the login is left. */
  readonly alreadyCreated = output<void>();

  protected readonly minLength = OWNER_PASSWORD_MIN_LENGTH;
  protected readonly saving = signal(false);
  protected readonly form = inject(NonNullableFormBuilder).group(
    {
      name: ['', [Validators.required, notBlank]],
      email: ['', [Validators.required, Validators.email]],
      password: ['', [Validators.required, Validators.minLength(OWNER_PASSWORD_MIN_LENGTH)]],
      confirmation: ['', Validators.required],
      nom: ['', [Validators.required, notBlank, Validators.minLength(2)]],
      natureId: ['', Validators.required],
    },
    { validators: samePasswords },
  );

  /** The error to show under a field, once the user has been there. */
  protected shows(field: OwnerField, error: string): boolean {
    const control = this.form.controls[field];
    return control.touched && control.hasError(error);
  }

  protected mismatch(): boolean {
    return this.form.controls.confirmation.touched && this.form.hasError('mismatch');
  }

  protected createOwner(): void {
    if (this.saving()) return;
    if (this.form.invalid) {
      this.form.markAllAsTouched();
      return;
    }
    const value = this.form.getRawValue();
    const email = value.email.trim();
    this.saving.set(true);
    this.busy.show('Création du compte propriétaire...');
    this.setup
      .createOwner({
        name: value.name.trim(),
        email,
        password: value.password,
        nom: value.nom.trim(),
        nature_id: Number(value.natureId),
      })
      .pipe(
        finalize(() => {
          this.busy.hide();
          this.saving.set(false);
        }),
      )
      // A refusal is already shown by the response reporter in the service's words.
      .subscribe({
        next: () => this.created.emit({ email, password: value.password }),
        error: (failure: unknown) => {
          if (failure instanceof ApiFailure && failure.status === 409) this.alreadyCreated.emit();
        },
      });
  }
}
