import { ChangeDetectionStrategy, Component, OnInit, inject, signal } from '@angular/core';
import { FormBuilder, ReactiveFormsModule, Validators } from '@angular/forms';
import { ActivatedRoute, Router, RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { AuthService } from '../../core/session/auth.service';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import { ProductService } from '../catalogue/product.service';
import {
  creationForm,
  editedId,
  formFigures,
  updateForm,
  wholesaleAboveRetail,
  type ProductFormValue,
} from '../catalogue/product-form-values';
import { grouped } from '../../shared/amounts';
import {
  numberOrNull,
  purchaseCost,
  type CategoryRecord,
  type ProductRecord,
} from '../../shared/product-record';

/** The form's own fallback when the shop has no category yet. */
const FORM_CATEGORIES: readonly CategoryRecord[] = [
  { id: 1, nom: 'Général' },
  { id: 2, nom: 'Électronique' },
  { id: 3, nom: 'Mobilier' },
];

const PRICE_FIELDS = ['prix_achat', 'prix_vente', 'prix_detail', 'prix_master'] as const;

/** Creates a product, or edits one when the address ends with its id. */
@Component({
  selector: 'app-prod-create',
  imports: [ReactiveFormsModule, RouterLink],
  templateUrl: './prod-create.html',
  styleUrl: '../../shared/screens.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ProdCreate implements OnInit {
  private readonly products = inject(ProductService);
  private readonly toasts = inject(ToastrService);
  private readonly busy = inject(BusyService);
  private readonly router = inject(Router);
  private readonly route = inject(ActivatedRoute);
  private readonly natures = inject(NatureLoader);
  private readonly auth = inject(AuthService);

  protected readonly form = inject(FormBuilder).group({
    nom: ['', Validators.required],
    categorie_id: [null as string | number | null, Validators.required],
    reference: [''],
    description: [''],
    quantite: [1 as number | null],
    prix_achat: [0 as number | null],
    prix_vente: [0 as number | null],
    prix_detail: [{ value: 0 as number | null, disabled: true }],
    prix_master: [0 as number | null],
    date_achat: [''],
    fin_garantie: [''],
  });

  protected readonly editId = editedId(this.route.snapshot.url.at(-1)?.path);
  protected readonly pricesLocked = this.editId !== null && !this.auth.canChangePrices();
  /** Cost, total and margin are shown in creation, and in edition only to those who may see margins. */
  protected readonly showsCost = this.editId === null || this.auth.canViewMargins();
  protected readonly categories = signal<readonly CategoryRecord[]>([]);
  protected readonly preview = signal<string | null>(null);
  protected readonly totalInvesti = signal(0);
  protected readonly margePrevue = signal(0);
  protected readonly money = grouped;
  private image: File | null = null;
  /** The stock quantity the form was filled with, sent beside the typed one. */
  private loadedQuantity: number | null = null;

  ngOnInit(): void {
    this.busy.show('Préparation du formulaire...');
    this.products
      .categoriesOr(FORM_CATEGORIES)
      .pipe(finalize(() => this.editId === null && this.busy.hide()))
      .subscribe((list) => this.categories.set(list));
    if (this.editId !== null) this.loadProduct(this.editId);
    this.prepareMode();
    this.form.valueChanges.subscribe(() => this.recompute());
    this.recompute();
  }

  private prepareMode(): void {
    if (this.editId === null) return;
    this.form.controls.date_achat.disable();
    this.form.controls.fin_garantie.disable();
    if (this.pricesLocked) for (const key of PRICE_FIELDS) this.form.controls[key].disable();
  }

  private loadProduct(id: number): void {
    this.products
      .editProd(id)
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: (p) => this.fill(p),
        error: (failure: unknown) => console.error('Lecture du produit impossible', failure),
      });
  }

  private fill(p: ProductRecord): void {
    if (!p) return;
    const vente = numberOrNull(p.stock?.prix_vente) ?? numberOrNull(p.prix_vente) ?? 0;
    this.loadedQuantity = numberOrNull(p.stock?.quantite) ?? numberOrNull(p.quantite) ?? 0;
    this.form.patchValue({
      nom: p.nom ?? '',
      reference: p.reference ?? '',
      categorie_id: p.categorie?.id ?? p.categorie_id ?? null,
      quantite: this.loadedQuantity,
      prix_vente: vente,
      prix_achat: purchaseCost(p),
      prix_detail: numberOrNull(p.prix_detail) ?? vente,
      prix_master: numberOrNull(p.prix_master) ?? 0,
      description: p.description ?? '',
    });
    this.preview.set(this.natures.getProductImage(p.image));
  }

  /** The retail price follows the standard price; the totals follow both. */
  protected copySellingPrice(): void {
    this.form.controls.prix_detail.setValue(this.form.controls.prix_vente.value);
  }

  protected checkWholesale(): void {
    const v = this.form.getRawValue();
    if (wholesaleAboveRetail(v.prix_master, v.prix_detail))
      this.toasts.warning(
        'Le prix de gros ne peut pas être supérieur au prix de détail',
        'Attention',
      );
  }

  private recompute(): void {
    const v = this.form.getRawValue();
    const figures = formFigures(v.quantite, v.prix_achat, v.prix_vente);
    this.totalInvesti.set(figures.totalInvesti);
    this.margePrevue.set(figures.margePrevue);
  }

  protected choosePicture(event: Event): void {
    const file = (event.target as HTMLInputElement).files?.[0] ?? null;
    this.image = file;
    if (!file || !file.type.startsWith('image/')) return;
    const reader = new FileReader();
    reader.onload = () => this.preview.set(String(reader.result));
    reader.readAsDataURL(file);
  }

  protected reset(): void {
    this.form.reset({ quantite: 1, prix_achat: 0, prix_vente: 0, prix_detail: 0, prix_master: 0 });
    this.image = null;
    this.preview.set(null);
  }

  protected save(): void {
    if (this.form.invalid) {
      this.form.markAllAsTouched();
      this.toasts.error("Le formulaire n'est pas valide!", 'Erreur');
      return;
    }
    const value = this.form.getRawValue() as ProductFormValue;
    if (this.editId === null) this.create(value);
    else this.update(this.editId, value);
  }

  private create(value: ProductFormValue): void {
    this.busy.show();
    this.products
      .createProduit(creationForm(value, this.image))
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: () => {
          this.toasts.success('Produit créé avec succès!', 'Succès', {
            timeOut: 10_000,
            closeButton: true,
            progressBar: true,
          });
          void this.router.navigateByUrl('/produits/list');
        },
        error: () => this.toasts.error('Erreur lors de la création du produit!', 'Erreur'),
      });
  }

  private update(id: number, value: ProductFormValue): void {
    this.busy.show();
    this.products
      .updateProd(id, updateForm(value, this.image, this.pricesLocked, this.loadedQuantity))
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: () => {
          this.toasts.success(`Produit ${value.nom} modifié avec succès!`, 'Succès', {
            timeOut: 20_000,
          });
          void this.router.navigateByUrl('/produits/list');
        },
        // The service's own words (a stock that moved meanwhile, say) come in the data
        // layer's toast; the form stays open with what the user typed.
        error: () =>
          this.toasts.error(`Erreur lors de la modification du produit: ${value.nom} `, 'Erreur'),
      });
  }

  protected shows(control: 'nom' | 'categorie_id'): boolean {
    const c = this.form.controls[control];
    return c.invalid && (c.touched || c.dirty);
  }
}
