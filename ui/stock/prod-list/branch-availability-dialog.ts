import {
  ChangeDetectionStrategy,
  Component,
  OnDestroy,
  OnInit,
  inject,
  input,
  output,
  signal,
} from '@angular/core';
import { ToastrService } from 'ngx-toastr';

import { branchCopyText } from '../catalogue/branch-copy';
import {
  ProductService,
  type BranchAvailability,
  type BranchStock,
} from '../catalogue/product.service';
import { grouped } from '../../shared/amounts';
import type { ProductRecord } from '../../shared/product-record';

/** Where else in the owner's network an out-of-stock product can be found. */
@Component({
  selector: 'app-branch-availability-dialog',
  template: `
    <div class="overlay" (click)="closed.emit()">
      <div
        class="dialog"
        role="dialog"
        aria-labelledby="branches-title"
        (click)="$event.stopPropagation()"
      >
        <div class="head">
          <h2 id="branches-title">Disponibilité dans les autres filiales</h2>
          <button type="button" class="btn small" aria-label="Fermer" (click)="closed.emit()">
            ×
          </button>
        </div>
        <p>
          Article : <strong>{{ product().nom }}</strong>
          @if (product().reference) {
            ({{ product().reference }})
          }
        </p>
        @if (answer(); as a) {
          @if (a.total_filiales_disponibles > 0) {
            <p class="success-text">
              Produit disponible dans {{ a.total_filiales_disponibles }} filiale(s) du réseau !
            </p>
            <p>
              Total de {{ a.total_stock_filiales }} unité(s) disponible(s). Vous pouvez orienter
              immédiatement le client vers l'une des adresses ci-dessous.
            </p>
          } @else {
            <p class="danger-text">Rupture générale dans le réseau</p>
            <p>
              Aucune autre filiale du groupe ne dispose de stock pour cet article actuellement.
              Prévoyez un réapprovisionnement.
            </p>
          }
          @for (b of a.filiales; track b.boutique_id) {
            <div class="tile">
              <strong>{{ b.nom }}</strong>
              <span class="badge">{{ b.is_parent ? 'Siège / Principale' : 'Filiale' }}</span>
              <div class="muted">{{ b.adresse }}</div>
              <div [class.success-text]="b.en_stock">{{ b.quantite }} {{ unit() }}</div>
              @if (b.prix_vente !== null && b.prix_vente !== undefined) {
                <div>Prix : {{ money(b.prix_vente) }} F</div>
              }
              <div class="actions">
                <a [href]="'tel:' + (b.telephone ?? '')">{{ b.telephone }}</a>
                <button type="button" class="btn small" (click)="copy(b, a)">
                  {{ copied() === b.boutique_id ? 'Copié !' : 'Copier pour le client' }}
                </button>
                <a class="btn small" [href]="'tel:' + (b.telephone ?? '')">Appeler</a>
              </div>
            </div>
          } @empty {
            <p>Aucune autre filiale n'est actuellement rattachée à cette boutique.</p>
          }
        } @else {
          <p class="muted">Recherche des stocks en temps réel dans les autres filiales...</p>
        }
        <footer><button type="button" class="btn" (click)="closed.emit()">Fermer</button></footer>
      </div>
    </div>
  `,
  styleUrl: '../../shared/screens.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class BranchAvailabilityDialog implements OnInit, OnDestroy {
  private readonly products = inject(ProductService);
  private readonly toasts = inject(ToastrService);

  readonly product = input.required<ProductRecord>();
  readonly unit = input('Unités');
  readonly closed = output<void>();

  protected readonly answer = signal<BranchAvailability | null>(null);
  protected readonly copied = signal<number | null>(null);
  protected readonly money = grouped;
  private timer: ReturnType<typeof setTimeout> | null = null;

  ngOnInit(): void {
    this.products.branchAvailability(this.product().id).subscribe({
      next: (a) => this.answer.set({ ...a, filiales: a?.filiales ?? [] }),
      error: () => this.toasts.error('Impossible de récupérer le stock des autres filiales'),
    });
  }

  ngOnDestroy(): void {
    if (this.timer !== null) clearTimeout(this.timer);
  }

  protected async copy(b: BranchStock, a: BranchAvailability): Promise<void> {
    const name = a.produit?.nom || this.product().nom || 'Article';
    try {
      if (!navigator.clipboard) throw new Error('no clipboard');
      await navigator.clipboard.writeText(branchCopyText(name, b));
    } catch {
      this.toasts.info(`${b.nom} : ${b.adresse ?? ''} (Tél: ${b.telephone ?? ''})`);
      return;
    }
    this.toasts.success('Coordonnées de la filiale copiées pour le client !');
    this.copied.set(b.boutique_id);
    if (this.timer !== null) clearTimeout(this.timer);
    // Only the latest copy's marker is cleared, so an earlier timer never erases a newer one.
    this.timer = setTimeout(() => {
      this.timer = null;
      if (this.copied() === b.boutique_id) this.copied.set(null);
    }, 3500);
  }
}
