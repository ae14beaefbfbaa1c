import { ChangeDetectionStrategy, Component, OnInit, inject, signal } from '@angular/core';
import { ActivatedRoute, RouterLink } from '@angular/router';
import { finalize } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { AuthService } from '../../core/session/auth.service';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import {
  dayText,
  movementLabel,
  shortDate,
  signedMovement,
  timeText,
} from '../catalogue/movements';
import { ProductService } from '../catalogue/product.service';
import {
  categoryName,
  numberOrNull,
  stockQuantity,
  type ProductRecord,
} from '../../shared/product-record';
import { grouped } from '../../shared/amounts';
import { sheetFigures, type SheetFigures } from '../catalogue/sheet-figures';

/** One nature's block of attributes on the sheet. */
interface AttributeBlock {
  readonly title: string;
  readonly rows: readonly (readonly [string, string])[];
}

function attributeBlock(
  slug: string | undefined,
  config: Record<string, unknown> | null | undefined,
): AttributeBlock | null {
  const c = config ?? {};
  const t = (key: string) => (c[key] === null || c[key] === undefined ? '' : String(c[key]));
  switch (slug) {
    case 'telephonie':
      return {
        title: 'Spécifications Téléphonie',
        rows: [
          ['Marque', t('marque')],
          ['Modèle', t('modele')],
          ['IMEI', t('imei')],
          ['RAM/Stockage', `${t('ram')}/${t('stockage')}`],
        ],
      };
    case 'alimentation':
      return {
        title: 'Traçabilité Alimentaire',
        rows: [
          ['DLC', dayText(t('date_expiration'))],
          ['Lot', t('num_lot')],
          ['T°', t('temperature_stockage')],
        ],
      };
    case 'vetement':
      return {
        title: 'Détails Mode',
        rows: [
          ['Matière', t('matiere')],
          ['Prix/Lot', `${t('unite_mesure')}m`],
          [
            'Tailles',
            Array.isArray(c['tailles']) ? (c['tailles'] as unknown[]).join(', ') : t('tailles'),
          ],
        ],
      };
    case 'librairie':
      return {
        title: 'Infos Librairie',
        rows: [
          ['Auteur', t('auteur')],
          ['ISBN', t('isbn')],
          ['Éditeur', t('editeur')],
        ],
      };
    default:
      return null;
  }
}

/** One product: stock, prices, attributes and its stock movements. */
@Component({
  selector: 'app-prod-detail',
  imports: [RouterLink],
  templateUrl: './prod-detail.html',
  styleUrl: '../../shared/screens.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ProdDetail implements OnInit {
  private readonly products = inject(ProductService);
  private readonly busy = inject(BusyService);
  private readonly natures = inject(NatureLoader);
  private readonly id = inject(ActivatedRoute).snapshot.paramMap.get('desc') ?? '';

  private readonly financials = inject(AuthService).canViewFinancials();
  protected readonly unit = this.natures.getUnitLabel();
  protected readonly product = signal<ProductRecord | null>(null);
  protected readonly block = signal<AttributeBlock | null>(null);
  protected readonly figures = signal<SheetFigures>({ cost: null, margin: null });

  protected readonly quantity = stockQuantity;
  protected readonly category = categoryName;
  protected readonly money = grouped;
  protected readonly label = movementLabel;
  protected readonly signed = signedMovement;
  protected readonly day = dayText;
  protected readonly time = timeText;
  protected readonly short = shortDate;
  protected readonly num = (v: unknown) => numberOrNull(v) ?? 0;

  ngOnInit(): void {
    this.busy.show('Chargement des détails produit...');
    this.products
      .editProd(this.id)
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: (p) => {
          if (!p) return;
          this.product.set(p);
          this.figures.set(sheetFigures(p, this.financials));
          this.block.set(attributeBlock(this.natures.getCurrentNature()?.slug, p.config));
        },
        error: (failure: unknown) => console.error('Lecture du produit impossible', failure),
      });
  }

  protected picture(p: ProductRecord): string {
    return this.natures.getProductImage(p.image);
  }

  protected gauge(p: ProductRecord): number {
    return Math.max(0, Math.min(stockQuantity(p), 100));
  }
}
