import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { Subject, of, throwError } from 'rxjs';

import { DocumentExport } from '../../core/documents/document-export.service';
import { BusyService } from '../../core/feedback/busy.service';
import { CreditsService } from '../credits.service';
import type { DocumentRow } from '../documents';
import { ProformaList } from './proforma-list';

const quote: DocumentRow = {
  id: 42,
  date_vente: '2025-03-14T09:05:00',
  client: { nom: 'Awa Traoré', telephone: '70112233' },
  montant_total: 12500,
  surplus: 500,
  detail_ventes: [{}, {}],
  type_paiement: 'proforma',
  statut: 'proforma',
  montant_restant: 12500,
};

describe('ProformaList', () => {
  const toasts = { error: vi.fn(), warning: vi.fn(), success: vi.fn() };
  const documents = { print: vi.fn(), download: vi.fn() };
  const service = { getProformas: vi.fn(() => of({ data: [quote] })), convertProforma: vi.fn() };

  async function open() {
    TestBed.configureTestingModule({
      imports: [ProformaList],
      providers: [
        provideRouter([]),
        {
          provide: CreditsService,
          useValue: { ...service, getProformas: () => of([quote]) },
        },
        { provide: ToastrService, useValue: toasts },
        { provide: DocumentExport, useValue: documents },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
      ],
    });
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigate').mockResolvedValue(true);
    const fixture = TestBed.createComponent(ProformaList);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    return {
      root: fixture.nativeElement as HTMLElement,
      navigate,
      settle: () => fixture.whenStable(),
    };
  }

  const button = (root: HTMLElement, label: string) =>
    [...root.querySelectorAll('button')].find((b) => b.textContent?.trim().startsWith(label))!;
  const field = async (
    root: HTMLElement,
    id: string,
    value: string,
    settle: () => Promise<unknown>,
  ) => {
    const input = root.querySelector<HTMLInputElement>(id)!;
    input.value = value;
    input.dispatchEvent(new Event('input'));
    await settle();
  };

  beforeEach(() => vi.clearAllMocks());

  it('lists the quote with its number, surplus and lines; prints and saves that row only', async () => {
    const { root, navigate } = await open();
    const row = root.querySelector('[data-test="proforma-row"]')!.textContent!;
    expect(row).toContain('PRO-2025-00042');
    expect(row).toContain('12 500 F');
    expect(row).toContain('+500 F surplus');
    expect(row).toContain('2 item(s)');
    root.querySelector<HTMLButtonElement>('[title="Imprimer la Facture Pro-Forma (PDF)"]')!.click();
    root.querySelector<HTMLButtonElement>('[title="Télécharger le PDF Pro-Forma"]')!.click();
    expect(documents.print).toHaveBeenCalledWith('proforma', 42);
    expect(documents.download).toHaveBeenCalledWith('proforma', 42, 'proforma_42.pdf');
    expect(navigate).not.toHaveBeenCalled();
  });

  it('refuses cash below the total, then converts with the change and opens the invoice', async () => {
    const pending = new Subject<unknown>();
    service.convertProforma.mockReturnValue(pending);
    const { root, navigate, settle } = await open();
    button(root, 'Convertir').click();
    await settle();
    expect(root.querySelector('[data-test="conversion-total"]')!.textContent).toBe('12 500 FCFA');
    await field(root, '#conversion-received', '10000', settle);
    button(root, 'Confirmer la Vente').click();
    expect(toasts.warning).toHaveBeenCalledWith(
      'Le montant reçu est inférieur au montant total de la vente',
      'Attention',
    );
    expect(service.convertProforma).not.toHaveBeenCalled();

    await field(root, '#conversion-received', '15000', settle);
    expect(root.querySelector('[data-test="conversion-change"]')!.textContent).toBe('2 500 FCFA');
    button(root, 'Confirmer la Vente').click();
    await settle();
    expect(service.convertProforma).toHaveBeenCalledWith(42, {
      type_paiement: 'contant',
      moyen_paiement: 'especes',
      montant_avance: 0,
      montant_recu: 15000,
      monnaie_rendue: 2500,
    });
    const confirm = root.querySelector<HTMLButtonElement>('[data-test="conversion-confirm"]')!;
    expect(confirm.disabled).toBe(true);
    expect(confirm.textContent!.trim()).toBe('Conversion en cours...');
    pending.next({ venteID: 42, factID: 42 });
    pending.complete();
    await settle();
    expect(toasts.success).toHaveBeenCalledWith(
      'Bordereau pro-forma converti en vente définitive avec succès !',
      'Succès',
    );
    expect(navigate).toHaveBeenCalledWith(['/produits/facture', 42]);
    expect(root.querySelector('[data-test="conversion-confirm"]')).toBeNull();
  });

  it('converts on credit with an advance and shows what remains', async () => {
    service.convertProforma.mockReturnValue(of({ venteID: 42 }));
    const { root, settle } = await open();
    button(root, 'Convertir').click();
    await settle();
    button(root, 'À Crédit').click();
    await settle();
    await field(root, '#conversion-advance', '5000', settle);
    expect(root.querySelector('[data-test="conversion-remaining"]')!.textContent).toBe(
      '7 500 FCFA',
    );
    button(root, 'Confirmer la Vente').click();
    await settle();
    expect(service.convertProforma).toHaveBeenCalledWith(42, {
      type_paiement: 'credit',
      moyen_paiement: 'credit',
      montant_avance: 5000,
      montant_recu: 5000,
      monnaie_rendue: 0,
    });
  });

  it("keeps the window and its entries on the service's refusal", async () => {
    service.convertProforma.mockReturnValue(
      throwError(() => ({
        status: 422,
        error: { message: 'Stock insuffisant pour « Riz » (disponible : 1).' },
      })),
    );
    const { root, settle } = await open();
    button(root, 'Convertir').click();
    await settle();
    await field(root, '#conversion-received', '20000', settle);
    button(root, 'Confirmer la Vente').click();
    await settle();
    expect(toasts.error).toHaveBeenCalledWith(
      'Stock insuffisant pour « Riz » (disponible : 1).',
      'Erreur',
    );
    expect(root.querySelector<HTMLInputElement>('#conversion-received')!.value).toBe('20000');
  });
});
