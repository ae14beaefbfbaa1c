import { ChangeDetectionStrategy, Component, OnInit, inject, signal } from '@angular/core';
import { NonNullableFormBuilder, ReactiveFormsModule, Validators } from '@angular/forms';
import { RouterLink } from '@angular/router';

import { OwnerSetup, type OwnerCredentials } from '../owner-setup/owner-setup';
import { AuthService } from '../auth.service';
import { SetupService, type SetupNature } from '../setup.service';

/**
 * The login screen. On a service that has no owner yet it shows the
 * one-time owner creation instead, then signs the new owner in.
 */
@Component({
  selector: 'app-login',
  imports: [ReactiveFormsModule, RouterLink, OwnerSetup],
  templateUrl: './login.html',
  styleUrl: './login.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class Login implements OnInit {
  private readonly auth = inject(AuthService);
  private readonly setup = inject(SetupService);

  protected readonly form = inject(NonNullableFormBuilder).group({
    email: ['', Validators.required],
    password: ['', Validators.required],
  });
  protected readonly signingIn = signal(false);
  protected readonly needsOwner = signal(false);
  protected readonly natures = signal<readonly SetupNature[]>([]);

  ngOnInit(): void {
    this.checkFirstStart();
  }

  private checkFirstStart(): void {
    this.setup.status().subscribe((status) => {
      this.natures.set(status.natures);
      this.needsOwner.set(status.needsOwner);
    });
  }

  /** A field the user has left empty after touching it. */
  protected isMissing(field: 'email' | 'password'): boolean {
    const control = this.form.controls[field];
    return control.touched && control.value.trim() === '';
  }

  protected async signIn(): Promise<void> {
    if (this.signingIn()) return;
    const { email, password } = this.form.getRawValue();
    this.signingIn.set(true);
    try {
      await this.auth.login(email, password);
    } finally {
      this.signingIn.set(false);
    }
  }

  protected async signInAsOwner(credentials: OwnerCredentials): Promise<void> {
    this.needsOwner.set(false);
    this.form.setValue({ email: credentials.email, password: credentials.password });
    await this.signIn();
  }
}
