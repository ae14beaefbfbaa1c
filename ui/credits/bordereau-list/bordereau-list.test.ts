import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { of, throwError, type Observable } from 'rxjs';

import { DocumentExport } from '../../core/documents/document-export.service';
import { BusyService } from '../../core/feedback/busy.service';
import { CreditsService } from '../credits.service';
import type { DocumentRow } from '../documents';
import { BordereauList } from './bordereau-list';

const sales: DocumentRow[] = [
  {
    id: 'off_1',
    is_offline: true,
    date_vente: '2026-12-15',
    client: { nom: 'ANONYME' },
    montant_total: 500,
    type_paiement: 'contant',
  },
  {
    id: 9,
    date_vente: '2026-12-14T10:00:00Z',
    statut: 'proforma',
    type_paiement: 'proforma',
    montant_total: 800,
  },
  {
    id: 8,
    date_vente: '2026-12-13T10:00:00Z',
    statut: 'payee',
    type_paiement: 'contant',
    montant_restant: 0,
    montant_total: 2500,
    detail_ventes: [{}],
  },
  {
    id: 7,
    date_vente: '2026-12-12T10:00:00Z',
    statut: 'credit',
    type_paiement: 'credit',
    montant_restant: 1000,
    montant_total: 3000,
  },
  {
    id: 6,
    date_vente: '2026-12-11T10:00:00Z',
    statut: 'payee',
    type_paiement: 'credit',
    montant_restant: 0,
    montant_total: 3000,
  },
];

describe('BordereauList', () => {
  let answer: Observable<DocumentRow[]>;
  const toasts = { error: vi.fn() };
  const documents = { print: vi.fn(), download: vi.fn() };

  async function open() {
    TestBed.configureTestingModule({
      imports: [BordereauList],
      providers: [
        provideRouter([]),
        { provide: CreditsService, useValue: { getSales: () => answer } },
        { provide: ToastrService, useValue: toasts },
        { provide: DocumentExport, useValue: documents },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
      ],
    });
    const fixture = TestBed.createComponent(BordereauList);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    return fixture.nativeElement as HTMLElement;
  }

  beforeEach(() => {
    vi.clearAllMocks();
    answer = of(sales);
  });

  it('leaves the quotes out and tells credit still owed from settled sales', async () => {
    const root = await open();
    const rows = [...root.querySelectorAll('[data-test="bordereau-row"]')];
    expect(rows.map((r) => r.querySelector('strong')!.textContent)).toEqual([
      'BL-2026-off_1',
      'BL-2026-00008',
      'BL-2026-00007',
      'BL-2026-00006',
    ]);
    expect(
      [...root.querySelectorAll('[data-test="bordereau-settlement"]')].map((b) => b.textContent),
    ).toEqual([' Réglé ', ' Réglé ', ' En Crédit ', ' Réglé ']);
    // A sale still on the device has no document yet.
    expect(rows[0].querySelector('[title="Télécharger le PDF"]')).toBeNull();
    rows[1].querySelector<HTMLButtonElement>('[title="Télécharger le PDF"]')!.click();
    rows[1]
      .querySelector<HTMLButtonElement>('[title="Imprimer le Bordereau de Livraison (BL)"]')!
      .click();
    expect(documents.download).toHaveBeenCalledWith('bordereau', 8, 'bordereau_livraison_8.pdf');
    expect(documents.print).toHaveBeenCalledWith('bordereau', 8);
  });

  it('toasts a failed load', async () => {
    answer = throwError(() => ({ status: 500 }));
    const root = await open();
    expect(toasts.error).toHaveBeenCalledWith(
      'Impossible de charger les bordereaux de livraison',
      'Erreur',
    );
    expect(root.querySelector('[data-test="bordereau-empty"]')).not.toBeNull();
  });
});
