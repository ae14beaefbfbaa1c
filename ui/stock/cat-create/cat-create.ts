import {
  ChangeDetectionStrategy,
  Component,
  OnDestroy,
  OnInit,
  inject,
  signal,
} from '@angular/core';

import { BusyService } from '../../core/feedback/busy.service';
import { ProductService, type CategoryBody } from '../catalogue/product.service';
import type { CategoryRecord } from '../../shared/product-record';

/** The seven fields the service is sent back, all empty. */
function blankCategory(): CategoryBody {
  return {
    id: null,
    nom: '',
    description: '',
    boutique_id: null,
    created_at: null,
    updated_at: null,
    deleted_at: null,
  };
}

/** Counts read "1 Catégorie", "2 Catégories". */
export function categoryCount(n: number): string {
  return `${n}${n > 1 ? ' Catégories' : ' Catégorie'}`;
}

/** Lists, creates, renames and deletes the shop's categories. */
@Component({
  selector: 'app-cat-create',
  templateUrl: './cat-create.html',
  styleUrl: '../../shared/screens.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CatCreate implements OnInit, OnDestroy {
  private readonly products = inject(ProductService);
  private readonly busy = inject(BusyService);
  private timer: ReturnType<typeof setTimeout> | null = null;

  protected readonly categories = signal<CategoryRecord[]>([]);
  protected readonly nom = signal('');
  protected readonly description = signal('');
  /** The category being edited, whole, or null in creation. */
  protected readonly editing = signal<CategoryRecord | null>(null);
  protected readonly deleting = signal<number | null>(null);
  protected readonly count = categoryCount;

  ngOnInit(): void {
    this.busy.show();
    this.timer = setTimeout(() => {
      this.timer = null;
      this.busy.hide();
    }, 1000);
    this.loadCategories();
  }

  ngOnDestroy(): void {
    if (this.timer !== null) clearTimeout(this.timer);
  }

  private loadCategories(): void {
    this.products.getCategories().subscribe({
      next: (list) => this.categories.set(list),
      error: (failure: unknown) => console.error('Chargement des catégories impossible', failure),
    });
  }

  protected save(): void {
    const edited = this.editing();
    const body: CategoryBody = {
      ...(edited ?? blankCategory()),
      nom: this.nom(),
      description: this.description(),
    };
    const call =
      edited === null
        ? this.products.addCategorie(body)
        : this.products.updateCategorie(Number(edited.id), body);
    call.subscribe({
      next: () => {
        this.clearForm();
        this.loadCategories();
      },
      error: (failure: unknown) =>
        console.error('Enregistrement de la catégorie impossible', failure),
    });
  }

  protected edit(id: number): void {
    this.products.getCategorie(id).subscribe({
      next: (category) => {
        this.editing.set({ ...category });
        this.nom.set(category.nom ?? '');
        this.description.set(category.description ?? '');
        this.loadCategories();
      },
      error: (failure: unknown) => console.error('Lecture de la catégorie impossible', failure),
    });
  }

  protected clearForm(): void {
    this.editing.set(null);
    this.nom.set('');
    this.description.set('');
  }

  protected nameOf(id: number): string {
    return this.categories().find((c) => c.id === id)?.nom ?? 'cette catégorie';
  }

  protected confirmDelete(): void {
    const id = this.deleting();
    this.deleting.set(null);
    if (id === null) return;
    this.products.deleteCategorie(id).subscribe({
      next: () => this.loadCategories(),
      error: (failure: unknown) => console.error('Suppression de la catégorie impossible', failure),
    });
  }
}
