import { TestBed } from '@angular/core/testing';
import { ActivatedRoute, Router, convertToParamMap, provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { BehaviorSubject, Observable, Subject, of, throwError } from 'rxjs';

import { DocumentExport } from '../../core/documents/document-export.service';
import { BusyService } from '../../core/feedback/busy.service';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import type { CreditFile } from '../credit-file';
import { CreditsService } from '../credits.service';
import type { InstallmentRecord } from '../installment';
import { CreditDetail } from './credit-detail';

const credit: CreditFile = {
  id: 42,
  date_vente: '2026-12-01 10:30:00',
  type_paiement: 'credit',
  statut: 'credit',
  montant_total: 10000,
  montant_avance: 3000,
  montant_restant: 5000,
  paiements_credit: [
    {
      id: 5,
      montant: 2000,
      date_paiement: '2026-12-05',
      mode_paiement: 'Mobile Money',
      notes: 'Wave 778',
      user: { name: 'Awa' },
    },
  ],
  detail_ventes: [
    {
      produit: { id: 3, nom: 'Sac de riz', reference: 'RIZ25', categorie: { nom: 'Vivres' } },
      quantite: 2,
      prix_unitaire: 5000,
      montant_total: 10000,
    },
  ],
  client: { nom: 'Moussa Diarra', telephone: '70112233' },
  user: { name: 'Fanta' },
  boutique: { nom: 'Boutique Plateau' },
};

const proforma: CreditFile = {
  ...credit,
  id: 43,
  type_paiement: 'proforma',
  statut: 'proforma',
  montant_avance: 0,
  montant_restant: 10000,
  paiements_credit: [],
};

describe('CreditDetail', () => {
  let fileAnswer: () => Observable<CreditFile | null>;
  let installmentAnswer: () => Observable<unknown>;
  const service = {
    getFile: vi.fn(() => fileAnswer()),
    getMovements: vi.fn(() => of([])),
    recordInstallment: vi.fn<(record: InstallmentRecord) => Observable<unknown>>(() =>
      installmentAnswer(),
    ),
    convertProforma: vi.fn(),
  };
  const toasts = { success: vi.fn(), error: vi.fn(), warning: vi.fn(), info: vi.fn() };
  const documents = { print: vi.fn(), download: vi.fn() };
  let navigate: ReturnType<typeof vi.spyOn>;
  let root: HTMLElement;
  let settle: () => Promise<unknown>;

  async function open(id: string): Promise<void> {
    TestBed.configureTestingModule({
      imports: [CreditDetail],
      providers: [
        provideRouter([]),
        {
          provide: ActivatedRoute,
          useValue: { paramMap: new BehaviorSubject(convertToParamMap({ id })) },
        },
        { provide: CreditsService, useValue: service },
        { provide: ToastrService, useValue: toasts },
        { provide: DocumentExport, useValue: documents },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
        {
          provide: NatureLoader,
          useValue: { getProductImage: () => 'data:,', getDefaultProductImage: () => 'data:,' },
        },
      ],
    });
    navigate = vi.spyOn(TestBed.inject(Router), 'navigate').mockResolvedValue(true);
    const fixture = TestBed.createComponent(CreditDetail);
    fixture.autoDetectChanges();
    settle = () => fixture.whenStable();
    await settle();
    root = fixture.nativeElement as HTMLElement;
  }

  const text = (selector: string) =>
    (root.querySelector(selector)?.textContent ?? '').replace(/\s+/g, ' ').trim();
  const button = (label: string) =>
    [...root.querySelectorAll('button')].find((b) => b.textContent?.trim().startsWith(label)) ??
    null;
  const amountField = () => root.querySelector<HTMLInputElement>('#installment-amount')!;
  const type = async (input: HTMLInputElement, value: string) => {
    input.value = value;
    input.dispatchEvent(new Event('input'));
    await settle();
  };

  beforeEach(() => {
    vi.clearAllMocks();
    fileAnswer = () => of(credit);
    installmentAnswer = () => of({});
  });

  it('shows what is paid, the advance, the later payments and counts both payments', async () => {
    await open('42');
    expect(service.getFile).toHaveBeenCalledWith(42);
    expect(service.getMovements).toHaveBeenCalledWith(42);
    expect(text('[data-test="detail-badge"]')).toBe('Partiellement Réglé (50%)');
    expect(text('[data-test="situation-paid"]')).toBe('Déjà Payé: 5 000 F');
    expect(text('[data-test="situation-advance"]')).toBe('Avance payée à la vente :3 000 FCFA');
    expect(text('[data-test="situation-later"]')).toBe('Versements ultérieurs :2 000 FCFA');
    expect(text('[data-test="tab-payments"]')).toBe('Versements & Acomptes (2)');
    expect(button('Nouveau Versement')).not.toBeNull();
    expect(button('Convertir en Vente')).toBeNull();
    button('Versements & Acomptes')!.click();
    await settle();
    expect(text('[data-test="payment-advance"]')).toContain('+ 3 000 CFA');
    expect(text('[data-test="payment-card"]')).toContain('Note: Wave 778');
  });

  it('shows a quote without progress, payments or installments, and converts it in cash', async () => {
    fileAnswer = () => of(proforma);
    service.convertProforma.mockReturnValue(of({ venteID: 43, factID: 43 }));
    await open('43');
    expect(text('[data-test="detail-title"]')).toContain('Bordereau Pro-forma #43');
    expect(root.querySelector('[data-test="situation-percent"]')).toBeNull();
    expect(root.querySelector('[data-test="tab-payments"]')).toBeNull();
    expect(button('Nouveau Versement')).toBeNull();
    expect(text('[data-test="statement-printable"]')).toContain('NET À PAYER');

    button('PDF Officiel')!.click();
    expect(documents.download.mock.calls[0][0]).toBe('proforma');
    expect(documents.download.mock.calls[0][2]).toMatch(/^proforma_43_\d{4}-\d{2}-\d{2}\.pdf$/);

    button('Convertir en Vente')!.click();
    await settle();
    button('Confirmer')!.click();
    await settle();
    expect(service.convertProforma).toHaveBeenCalledWith(43, {
      type_paiement: 'contant',
      montant_avance: 0,
    });
    expect(toasts.success).toHaveBeenCalledWith(
      'Bordereau converti en vente avec succès !',
      'Succès',
    );
    expect(service.getFile).toHaveBeenCalledTimes(2);
    expect(text('#invoice-title')).toBe('Facture Disponible');
    button('Confirmer')!.click();
    expect(navigate).toHaveBeenCalledWith(['/clients/facture', 43]);
  });

  it("shows the service's refusal of a conversion", async () => {
    fileAnswer = () => of(proforma);
    service.convertProforma.mockReturnValue(
      throwError(() => ({ status: 409, error: { message: 'Ce pro-forma a déjà été converti.' } })),
    );
    await open('43');
    button('Convertir en Vente')!.click();
    await settle();
    button('Confirmer')!.click();
    await settle();
    expect(toasts.error).toHaveBeenCalledWith('Ce pro-forma a déjà été converti.', 'Erreur');
    expect(root.querySelector('#invoice-title')).toBeNull();
  });

  it('refuses an installment above the balance before any request, and takes exactly the balance', async () => {
    await open('42');
    button('Nouveau Versement')!.click();
    await settle();
    expect(amountField().value).toBe('5000');
    await type(amountField(), '5001');
    button('Valider le versement')!.click();
    expect(toasts.warning).toHaveBeenCalledWith(
      'Le versement ne peut pas dépasser le solde restant (5 000 F)',
      'Attention',
    );
    await type(amountField(), '0');
    button('Valider le versement')!.click();
    expect(toasts.warning).toHaveBeenLastCalledWith(
      'Veuillez saisir un montant supérieur à 0',
      'Attention',
    );
    expect(service.recordInstallment).not.toHaveBeenCalled();

    button('25% (1 250 F)')!.click();
    await settle();
    expect(amountField().value).toBe('1250');
    button('100% Tout solder')!.click();
    await settle();
    button('Valider le versement')!.click();
    await settle();
    const sent = service.recordInstallment.mock.calls[0][0];
    expect(sent).toMatchObject({
      vente_id: 42,
      montant: 5000,
      mode_paiement: 'Espèces',
      notes: '',
    });
    expect(sent.date_paiement).toMatch(/^\d{4}-\d{2}-\d{2}$/);
    expect(toasts.success).toHaveBeenCalledWith(
      'Versement de 5 000 F enregistré avec succès',
      'Succès',
    );
    expect(root.querySelector('#installment-amount')).toBeNull();
    expect(service.getFile).toHaveBeenCalledTimes(2);

    // The receipt is offered right after.
    button('Télécharger le reçu')!.click();
    expect(documents.download.mock.calls[0][0]).toBe('recu_credit');
    expect(documents.download.mock.calls[0][1]).toBe(42);
    expect(documents.download.mock.calls[0][2]).toMatch(/^recu_credit_42_\d{4}-\d{2}-\d{2}\.pdf$/);
  });

  it('holds the confirm button while the call runs and resends a refused one with the same key', async () => {
    const pending = new Subject<unknown>();
    installmentAnswer = () => pending;
    await open('42');
    button('Nouveau Versement')!.click();
    await settle();
    await type(amountField(), '2000');
    button('Valider le versement')!.click();
    await settle();
    expect(button('Valider le versement')!.disabled).toBe(true);
    button('Valider le versement')!.click();
    expect(service.recordInstallment).toHaveBeenCalledTimes(1);
    pending.error({ status: 0, error: null });
    await settle();
    expect(toasts.error).toHaveBeenCalledWith(
      "Erreur lors de l'enregistrement du versement",
      'Erreur',
    );
    expect(button('Valider le versement')!.disabled).toBe(false);
    expect(amountField().value).toBe('2000');

    installmentAnswer = () => of({});
    button('Valider le versement')!.click();
    await settle();
    const [first, second] = service.recordInstallment.mock.calls.map((c) => c[0]);
    expect(second.idempotency_key).toBe(first.idempotency_key);

    // A new opening is a new installment.
    button('Plus Tard')!.click();
    await settle();
    button('Nouveau Versement')!.click();
    await settle();
    button('Valider le versement')!.click();
    await settle();
    const third = service.recordInstallment.mock.calls[2][0];
    expect(third.idempotency_key).not.toBe(first.idempotency_key);
  });

  it("shows the service's own refusal and keeps the form", async () => {
    installmentAnswer = () =>
      throwError(() => ({
        status: 422,
        error: { message: 'La caisse du 01/12/2026 est déjà clôturée.' },
      }));
    await open('42');
    button('Nouveau Versement')!.click();
    await settle();
    button('Valider le versement')!.click();
    await settle();
    expect(toasts.error).toHaveBeenCalledWith(
      'La caisse du 01/12/2026 est déjà clôturée.',
      'Erreur',
    );
    expect(root.querySelector('#installment-amount')).not.toBeNull();
  });

  it('says so when no copy of the file is kept offline', async () => {
    fileAnswer = () => of(null);
    await open('99');
    expect(toasts.error).toHaveBeenCalledWith(
      'Erreur de chargement des détails du dossier',
      'Erreur',
    );
    expect(root.querySelector('[data-test="situation"]')).toBeNull();
  });

  it('says so when the file cannot be read, and stays empty', async () => {
    fileAnswer = () => throwError(() => ({ status: 404 }));
    await open('99');
    expect(toasts.error).toHaveBeenCalledWith(
      'Erreur de chargement des détails du dossier',
      'Erreur',
    );
    expect(root.querySelector('[data-test="situation"]')).toBeNull();
    expect(service.getMovements).not.toHaveBeenCalled();
  });
});
