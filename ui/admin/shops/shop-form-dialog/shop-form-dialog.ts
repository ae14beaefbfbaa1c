import {
  ChangeDetectionStrategy,
  effect,
  Component,
  OnInit,
  computed,
  inject,
  input,
  output,
  signal,
} from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { FormBuilder, ReactiveFormsModule } from '@angular/forms';
import { ToastrService } from 'ngx-toastr';
import { finalize, startWith } from 'rxjs';

import { BusyService } from '../../../core/feedback/busy.service';
import type { Nature } from '../../../core/shop/nature';
import { failureText } from '../../failure-text';
import { ShopAdminService, type ShopSaved } from '../shop-admin.service';
import { shopFormGroup } from '../shop-form-group';
import {
  defaultNatureId,
  natureUnitsText,
  newShopForm,
  shopFormFrom,
  shopInitials,
  type ShopFormValue,
} from '../shop-form-values';
import type { ShopRecord } from '../shop-record';
import { ShopStyleFields } from '../shop-style-fields/shop-style-fields';

/**
 * Creates a shop or edits one: its identity on the first tab, its invoice
 * style with a live preview on the second. A refused save keeps the dialog
 * open with what was typed.
 */
@Component({
  selector: 'app-shop-form-dialog',
  imports: [ReactiveFormsModule, ShopStyleFields],
  templateUrl: './shop-form-dialog.html',
  styleUrl: './shop-form-dialog.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ShopFormDialog implements OnInit {
  private readonly shops = inject(ShopAdminService);
  private readonly toasts = inject(ToastrService);
  private readonly busy = inject(BusyService);

  readonly natures = input.required<readonly Nature[]>();
  /** The shop being edited, or null for a new one. */
  readonly shop = input<ShopRecord | null>(null);
  /** The stored shop, as the service answered it or as it was sent. */
  readonly saved = output<ShopRecord>();
  readonly closed = output<void>();

  protected readonly form = shopFormGroup(inject(FormBuilder));
  protected readonly tab = signal<1 | 2>(1);
  private readonly value = toSignal(this.form.valueChanges.pipe(startWith(null)), {
    initialValue: null,
  });
  /** The form's values as the preview and the nature details read them. */
  protected readonly current = computed(() => (this.value(), this.form.getRawValue()));
  protected readonly chosenNature = computed(() => {
    const id = this.current().nature_id;
    return this.natures().find((n) => String(n.id) === String(id)) ?? null;
  });
  protected readonly initials = computed(() => shopInitials(this.current().nom));
  protected readonly unitsText = natureUnitsText;

  constructor() {
    // Natures that arrive after the form opened still give it its nature.
    effect(() => {
      const natures = this.natures();
      const shop = this.shop();
      const nature = this.form.controls.nature_id;
      if (nature.value === null && natures.length > 0) {
        nature.setValue(shop ? shopFormFrom(shop, natures).nature_id : defaultNatureId(natures));
      }
    });
  }

  ngOnInit(): void {
    const shop = this.shop();
    this.form.reset(shop ? shopFormFrom(shop, this.natures()) : newShopForm(this.natures()));
  }

  protected editing(): boolean {
    return this.shop() !== null;
  }

  protected nameFlagged(): boolean {
    const nom = this.form.controls.nom;
    return nom.invalid && nom.touched;
  }

  protected save(): void {
    if (this.form.invalid) {
      this.form.markAllAsTouched();
      const { nom, nature_id, email } = this.form.controls;
      if (nom.invalid || nature_id.invalid) {
        this.tab.set(1);
        this.toasts.warning(
          "Veuillez renseigner le nom et la nature de l'activité.",
          'Formulaire Incomplet',
        );
      } else if (email.invalid) {
        this.tab.set(1);
        this.toasts.warning("L'adresse email saisie n'est pas valide.", 'Format Invalide');
      }
      return;
    }
    const body: ShopFormValue = this.form.getRawValue();
    const edited = this.shop();
    this.busy.show();
    const call = edited ? this.shops.updateShop(edited.id, body) : this.shops.createShop(body);
    call.pipe(finalize(() => this.busy.hide())).subscribe({
      next: (answer: ShopSaved | null) => {
        const stored: ShopRecord = answer?.boutique ?? { ...body, id: edited?.id ?? '' };
        this.toasts.success(
          edited ? 'Boutique mise à jour avec succès' : 'Boutique ajoutée avec succès',
          'Succès',
        );
        this.saved.emit(stored);
      },
      error: (failure: unknown) =>
        this.toasts.error(
          failureText(failure, "Erreur lors de l'enregistrement de la boutique"),
          'Erreur',
        ),
    });
  }
}
