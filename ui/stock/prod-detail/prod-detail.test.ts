import { TestBed } from '@angular/core/testing';
import { ActivatedRoute, convertToParamMap, provideRouter } from '@angular/router';
import { of } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { AuthService } from '../../core/session/auth.service';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import type { ProductRecord } from '../../shared/product-record';
import { ProductService } from '../catalogue/product.service';
import { ProdDetail } from './prod-detail';

const product = (prixAchat: number | null | undefined): ProductRecord => ({
  id: 12,
  nom: 'Ciment CPJ 42.5',
  stock: {
    quantite: 40,
    prix_vente: 5500,
    ...(prixAchat === undefined ? {} : { prix_achat: prixAchat }),
  },
  inventaires: [
    { type: 'vente', quantite: 2, created_at: '2025-04-10 09:15:00' },
    { type: 'retrait', quantite: 3, created_at: '2025-04-09 08:00:00' },
  ],
});

describe('ProdDetail, costs and margins', () => {
  async function open(answer: ProductRecord, financials: boolean): Promise<HTMLElement> {
    TestBed.configureTestingModule({
      imports: [ProdDetail],
      providers: [
        provideRouter([]),
        {
          provide: ActivatedRoute,
          useValue: { snapshot: { paramMap: convertToParamMap({ desc: '12' }) } },
        },
        { provide: ProductService, useValue: { editProd: () => of(answer) } },
        { provide: AuthService, useValue: { canViewFinancials: () => financials } },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
        {
          provide: NatureLoader,
          useValue: {
            getUnitLabel: () => 'Unités',
            getCurrentNature: () => null,
            getProductImage: () => '',
          },
        },
      ],
    });
    const fixture = TestBed.createComponent(ProdDetail);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    return fixture.nativeElement as HTMLElement;
  }

  const shown = (root: HTMLElement, test: string) =>
    root.querySelector(`[data-test="${test}"]`)?.textContent?.replace(/\s+/g, ' ').trim();

  it.each([
    // May see margins: the cost and the margin it gives.
    ['a cost in the answer', 4000, true, 'Marge: 1 500 FCFA', '4 000 FCFA'],
    ['a cost of zero', 0, true, 'Marge: 5 500 FCFA', '0 FCFA'],
    // Turnover only: the service left the cost out, so there is neither cost nor margin.
    [
      'a cost left out as null',
      null,
      true,
      'Marge masquée (Agent Vente)',
      'Masqué (Réservé Gérant)',
    ],
    [
      'a cost left out entirely',
      undefined,
      true,
      'Marge masquée (Agent Vente)',
      'Masqué (Réservé Gérant)',
    ],
    // No financial right at all: masked even when a cost came.
    ['no financial right', 4000, false, 'Marge masquée (Agent Vente)', 'Masqué (Réservé Gérant)'],
  ])('with %s', async (_case, cost, financials, margin, costText) => {
    const root = await open(product(cost), financials);
    expect([shown(root, 'margin'), shown(root, 'cost')]).toEqual([margin, costText]);
  });

  it('signs sales and withdrawals as exits in the movement history', async () => {
    const root = await open(product(4000), true);
    const rows = [...root.querySelectorAll('[data-test="movement-row"]')].map((r) =>
      [...r.querySelectorAll('td')].slice(1, 3).map((c) => c.textContent?.trim()),
    );
    expect(rows).toEqual([
      ['Vente', '-2'],
      ['Sortie de stock', '-3'],
    ]);
  });
});
