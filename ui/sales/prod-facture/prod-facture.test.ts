import { TestBed } from '@angular/core/testing';
import { ActivatedRoute, convertToParamMap, provideRouter } from '@angular/router';
import { BehaviorSubject, Observable, of, throwError } from 'rxjs';

import { SalesService } from '../sales.service';
import { DocumentExport } from '../../core/documents/document-export.service';
import { ThermalPrinter } from '../../core/documents/thermal-printer.service';
import { BusyService } from '../../core/feedback/busy.service';
import type { InvoiceData } from './invoice-data';
import { ProdFacture } from './prod-facture';

const sale: InvoiceData = {
  dateFacture: '2025-04-10 09:15:00',
  nomBoutique: 'Quincaillerie du Fleuve',
  montant_total: 2500,
  montant_remis: 500,
  montant_restant: 0,
  montant_recu: 3000,
  monnaie_rendue: 500,
  moyen_paiement: 'especes',
  produitAchat: [
    {
      nomProduit: 'Tuyau PVC 32',
      quantite: 2,
      prixUnitaire: 1500,
      montant: 3000,
      prixBase: 1500,
      surplus: 0,
    },
  ],
};

describe('ProdFacture', () => {
  let answer: Observable<unknown>;
  const documents = { print: vi.fn(), download: vi.fn() };
  let thermalPrinted = false;
  const thermal = { print: vi.fn(async () => thermalPrinted) };
  const busy = { show: vi.fn(), hide: vi.fn() };
  const getInvoice = vi.fn(() => answer);

  let settle: () => Promise<unknown>;
  let params: BehaviorSubject<ReturnType<typeof convertToParamMap>>;

  async function open(): Promise<HTMLElement> {
    TestBed.configureTestingModule({
      imports: [ProdFacture],
      providers: [
        provideRouter([]),
        { provide: ActivatedRoute, useValue: { paramMap: params } },
        { provide: SalesService, useValue: { getInvoice } },
        { provide: DocumentExport, useValue: documents },
        { provide: ThermalPrinter, useValue: thermal },
        { provide: BusyService, useValue: busy },
      ],
    });
    const fixture = TestBed.createComponent(ProdFacture);
    fixture.autoDetectChanges();
    settle = () => fixture.whenStable();
    await settle();
    return fixture.nativeElement as HTMLElement;
  }

  const button = (root: HTMLElement, label: string) =>
    [...root.querySelectorAll('button')].find((b) => b.textContent?.trim() === label) ?? null;

  beforeEach(() => {
    vi.clearAllMocks();
    thermalPrinted = false;
    params = new BehaviorSubject(convertToParamMap({ idVente: '42' }));
  });

  it('loads the invoice through the cached single read and fills the A4 sheet', async () => {
    answer = of([sale]);
    const root = await open();
    expect(getInvoice).toHaveBeenCalledWith('42');
    expect(busy.show).toHaveBeenCalledWith('Chargement du document officiel...');
    expect(busy.hide).toHaveBeenCalled();
    const sheet = root.querySelector('[data-test="a4-preview"]')!.textContent!;
    expect(sheet).toContain('N° : FAC-2025-00042');
    expect(sheet).toContain(' PAYÉ / SOLDÉ ');
    expect(sheet).toContain('Remise Commerciale (-) :');
    expect(sheet).not.toContain('NIF :');
    expect(root.querySelector('[data-test="a4-printable"]')).not.toBeNull();
    expect(root.querySelector('[data-test="ticket-printable"]')).toBeNull();
  });

  it('prints the service PDF in A4 and the page in ticket mode, with the PDF offered in A4 only', async () => {
    answer = of([sale]);
    const root = await open();
    button(root, 'PDF Officiel')!.click();
    expect(documents.download).toHaveBeenCalledWith('facture', '42', 'Facture_FAC-2025-00042.pdf');
    button(root, 'Imprimer Facture')!.click();
    expect(documents.print).toHaveBeenCalledWith('facture', '42');

    button(root, 'Ticket Caisse (80mm)')!.click();
    await settle();
    expect(button(root, 'PDF Officiel')).toBeNull();
    expect(root.querySelector('[data-test="ticket-preview"]')!.textContent).toMatch(
      /Client :\s*Passage/,
    );
    expect(root.querySelector('[data-test="ticket-printable"]')!.textContent).toContain(
      'Client: CLIENT DE PASSAGE',
    );
    expect(root.querySelector('[data-test="a4-printable"]')).toBeNull();
    const print = vi.spyOn(window, 'print').mockImplementation(() => undefined);
    // A till without a receipt printer: the service refuses, the page prints.
    button(root, 'Imprimer Ticket (80mm)')!.click();
    await settle();
    expect(thermal.print).toHaveBeenCalledWith('ticket', '42');
    expect(print).toHaveBeenCalledTimes(1);
    expect(documents.print).toHaveBeenCalledTimes(1);
    // A till with one: the printer takes the ticket, no print window opens.
    thermalPrinted = true;
    button(root, 'Imprimer Ticket (80mm)')!.click();
    await settle();
    expect(thermal.print).toHaveBeenCalledTimes(2);
    expect(print).toHaveBeenCalledTimes(1);
    print.mockRestore();
  });

  it('follows the address to another invoice without leaving the screen', async () => {
    answer = of([sale]);
    const root = await open();
    answer = of([{ ...sale, dateFacture: '2025-05-02 10:00:00' }]);
    params.next(convertToParamMap({ idVente: '43' }));
    await settle();
    expect(getInvoice).toHaveBeenLastCalledWith('43');
    expect(root.querySelector('[data-test="a4-preview"]')!.textContent).toContain(
      'N° : FAC-2025-00043',
    );
    button(root, 'PDF Officiel')!.click();
    expect(documents.download).toHaveBeenCalledWith('facture', '43', 'Facture_FAC-2025-00043.pdf');
  });

  it.each([
    ['an empty answer', () => of([])],
    ['a failed read', () => throwError(() => new Error('hors ligne'))],
  ])('says there is no invoice after %s', async (_case, make) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    answer = make();
    const root = await open();
    expect(root.querySelector('[data-test="invoice-empty"]')?.textContent?.trim()).toBe(
      'Aucune donnée de facture trouvée pour cette vente.',
    );
    expect(busy.hide).toHaveBeenCalled();
  });
});
