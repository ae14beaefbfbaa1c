import {
  ChangeDetectionStrategy,
  Component,
  OnInit,
  computed,
  inject,
  signal,
} from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import {
  FormBuilder,
  FormGroup,
  ReactiveFormsModule,
  Validators,
  type AbstractControl,
  type ValidationErrors,
} from '@angular/forms';
import { Router, RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize, startWith } from 'rxjs';

import { BusyService } from '../../../core/feedback/busy.service';
import type { Nature } from '../../../core/shop/nature';
import { NaturesService } from '../../../core/shop/natures.service';
import { failureText } from '../../failure-text';
import { initialisationBody } from '../initialisation-body';
import { ShopAdminService } from '../shop-admin.service';
import { shopFormGroup } from '../shop-form-group';
import { defaultNatureId, natureUnitsText } from '../shop-form-values';
import { ShopStyleFields } from '../shop-style-fields/shop-style-fields';

/** The two passwords differ. */
function passwordsMatch(group: AbstractControl): ValidationErrors | null {
  const { password, password_confirmation } = (group as FormGroup).controls;
  return password.value === password_confirmation.value ? null : { mismatch: true };
}

/** Creates a shop and its manager's account in one step. */
@Component({
  selector: 'app-shop-manager-create',
  imports: [ReactiveFormsModule, RouterLink, ShopStyleFields],
  templateUrl: './shop-manager-create.html',
  styleUrl: './shop-manager-create.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ShopManagerCreate implements OnInit {
  private readonly shops = inject(ShopAdminService);
  private readonly naturesApi = inject(NaturesService);
  private readonly toasts = inject(ToastrService);
  private readonly busy = inject(BusyService);
  private readonly router = inject(Router);
  private readonly fb = inject(FormBuilder);

  protected readonly shop = shopFormGroup(this.fb);
  protected readonly manager = this.fb.nonNullable.group(
    {
      name: ['', Validators.required],
      email: ['', [Validators.required, Validators.email]],
      password: ['', [Validators.required, Validators.minLength(6)]],
      password_confirmation: ['', Validators.required],
    },
    { validators: passwordsMatch },
  );
  protected readonly form = new FormGroup({ shop: this.shop, manager: this.manager });
  protected readonly natures = signal<readonly Nature[]>([]);
  protected readonly showPasswords = signal(false);
  private readonly natureValue = toSignal(
    this.shop.controls.nature_id.valueChanges.pipe(startWith(null)),
    { initialValue: null },
  );
  protected readonly chosenNature = computed(() => {
    this.natureValue();
    const id = this.shop.controls.nature_id.value;
    return this.natures().find((n) => String(n.id) === String(id)) ?? null;
  });
  protected readonly unitsText = natureUnitsText;

  ngOnInit(): void {
    this.naturesApi.getAllNatures().subscribe({
      next: (natures) => {
        this.natures.set(natures);
        if (this.shop.controls.nature_id.value === null)
          this.shop.controls.nature_id.setValue(defaultNatureId(natures));
      },
      error: (failure: unknown) => console.error('Chargement des natures impossible', failure),
    });
  }

  protected mismatchShown(): boolean {
    return this.manager.hasError('mismatch') && this.manager.controls.password_confirmation.touched;
  }

  /** Every field but the confirmation's agreement is valid. */
  private fieldsValid(): boolean {
    const controls = [
      ...Object.values(this.shop.controls),
      ...Object.values(this.manager.controls),
    ];
    return controls.every((c) => c.valid);
  }

  protected save(): void {
    if (!this.fieldsValid()) {
      this.form.markAllAsTouched();
      this.toasts.warning(
        'Veuillez remplir correctement tous les champs obligatoires (*).',
        'Formulaire Incomplet',
      );
      return;
    }
    const manager = this.manager.getRawValue();
    if (manager.password !== manager.password_confirmation) {
      this.toasts.error('Les mots de passe ne correspondent pas', 'Erreur');
      return;
    }
    this.busy.show('Création de la boutique en cours...');
    this.shops
      .createShopWithManager(initialisationBody(this.shop.getRawValue(), manager))
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: () => {
          this.toasts.success('Boutique et Gérant créés avec succès', 'Succès');
          void this.router.navigateByUrl('/boutiques');
        },
        error: (failure: unknown) =>
          this.toasts.error(
            failureText(failure, 'Erreur lors de la création', ['message']),
            'Erreur',
          ),
      });
  }
}
