import { invoiceDateTime, invoiceFrom, invoiceNumber, firstInvoice } from './invoice-data';
import { customerOnA4, customerOnPrintedTicket, customerOnTicket } from './invoice-rows';
import { cashSale, creditSale } from './invoice-samples';

describe('invoice number', () => {
  it.each([
    ['2025-06-01 10:00:00', 42, 'FAC-2025-00042'],
    ['2024-12-31', '7', 'FAC-2024-00007'],
    ['2026-01-05T08:00:00', 99999, 'FAC-2026-99999'],
    ['2025-06-01 10:00:00', 123456, 'FAC-2025-123456'],
  ] as const)('%s, id %s → %s', (date, id, expected) =>
    expect(invoiceNumber(date, id)).toBe(expected),
  );

  it('takes the current year when the date is missing or unreadable', () => {
    const now = new Date(2027, 4, 1);
    expect(invoiceNumber(undefined, 3, now)).toBe('FAC-2027-00003');
    expect(invoiceNumber('hier', 3, now)).toBe('FAC-2027-00003');
  });

  it('shows a plain shop-clock date as written', () => {
    expect(invoiceDateTime('2025-03-07 14:05:33')).toBe('07/03/2025 14:05');
    expect(invoiceDateTime('2025-03-07')).toBe('07/03/2025 00:00');
    expect(invoiceDateTime(null)).toBe('');
  });
});

describe('invoice fallbacks', () => {
  it('fills every missing field with its stand-in', () => {
    const i = invoiceFrom({}, 5);
    expect(i).toMatchObject({
      lines: [],
      numeroClient: 'Non spécifié',
      adresseClient: null,
      net: 0,
      discount: 0,
      surplus: 0,
      advance: 0,
      owed: 0,
      received: 0,
      change: 0,
      settled: true,
      paymentLabel: 'Espèces',
      cashier: 'Caissier',
      nomBoutique: 'Ma Boutique',
      adresseBoutique: '-----',
      telephoneBoutique: '-----',
      logo: null,
      slogan: 'Gestion Commerciale & Comptabilité',
      nif: null,
      rccm: null,
      couleurPrincipale: '#6b3afd',
      nameColour: '#0f172a',
      couleurSecondaire: '#d97706',
      footer: 'Merci de votre visite !',
    });
    expect([customerOnA4(i), customerOnTicket(i), customerOnPrintedTicket(i)]).toEqual([
      'CLIENT DE PASSAGE',
      'Passage',
      'CLIENT DE PASSAGE',
    ]);
  });

  it('treats blank texts as missing and keeps recorded ones', () => {
    const i = invoiceFrom(
      { nomClient: ' ', nifBoutique: '', couleurPrincipale: '#112233', nomCaissier: 'Fanta' },
      5,
    );
    expect(customerOnA4(i)).toBe('CLIENT DE PASSAGE');
    expect(i.nif).toBeNull();
    expect([i.couleurPrincipale, i.nameColour, i.cashier]).toEqual(['#112233', '#112233', 'Fanta']);
    expect(customerOnPrintedTicket(invoiceFrom({ nomClient: 'Adjoa Mensah' }, 1))).toBe(
      'ADJOA MENSAH',
    );
  });

  it('derives gross, settled amount and state from the figures', () => {
    const cash = invoiceFrom(cashSale, 1);
    expect([cash.gross, cash.settledAmount, cash.settled]).toEqual([12500, 12000, true]);
    const credit = invoiceFrom(creditSale, 1);
    expect([credit.gross, credit.settledAmount, credit.settled]).toEqual([10000, 7500, false]);
    // A balance at or below zero is settled.
    expect(invoiceFrom({ montant_total: 100, montant_restant: -1 }, 1).settled).toBe(true);
  });

  it('reads the first element of the answer only', () => {
    expect(firstInvoice([{ nomClient: 'A' }, { nomClient: 'B' }])).toEqual({ nomClient: 'A' });
    expect(firstInvoice([])).toBeNull();
    expect(firstInvoice(null)).toBeNull();
    expect(firstInvoice({ nomClient: 'A' })).toBeNull();
  });
});
