import { NO_DISCOUNT, calculateTotal } from './cart-totals';
import { setPaymentMethod } from './payment';
import { defaultSaleDate, proformaRecord, saleRecord, shownSaleDate } from './sale-record';
import { line } from './cart-samples';

describe('sale and proforma records', () => {
  const totals = calculateTotal([line(1000, 2, 100, 50)], NO_DISCOUNT);
  const customer = { client_nom: '  ', numero: '', adresse: '' };

  it('a cash sale below the net total is still a sale with no change', () => {
    const record = saleRecord(totals, '2026-12-15 08:00:00', customer, {
      typePaiement: 'contant',
      moyenPaiement: 'especes',
      montantRecu: '1500',
      montantAvance: 700,
    });
    expect(record).toMatchObject({
      montant_total: 1900,
      remise: 200,
      surplus: 100,
      client_nom: 'ANONYME',
      montant_recu: 1500,
      monnaie_rendue: 0,
      montant_avance: 0,
      is_proforma: false,
    });
    expect(record.produits[0]).toMatchObject({
      prix: 1000,
      prix_vendu: 1050,
      montant: 1050,
      quantite: 2,
    });
  });

  it('a credit sale carries its advance; an empty amount received is 0', () => {
    const record = saleRecord(
      totals,
      'd',
      { client_nom: 'Moussa Diarra', numero: '76 12 34 56', adresse: 'Kayes' },
      {
        typePaiement: 'credit',
        moyenPaiement: 'credit',
        montantRecu: '',
        montantAvance: '500',
      },
    );
    expect(record).toMatchObject({
      client_nom: 'Moussa Diarra',
      client_numero: '76 12 34 56',
      adresse: 'Kayes',
      montant_recu: 0,
      montant_avance: 500,
    });
  });

  it('a credit sale chosen after cash was typed sends no cash received', () => {
    // "Espèces" fills the amount received with the total; "À Crédit" then keeps the state.
    const cash = setPaymentMethod(
      { typePaiement: 'contant', moyenPaiement: 'especes', montantRecu: 0 },
      'especes',
      1900,
    );
    const credit = setPaymentMethod(cash, 'credit', 1900);
    expect(cash.montantRecu).toBe(1900);
    const record = saleRecord(totals, 'd', customer, { ...credit, montantAvance: 400 });
    expect(record).toMatchObject({
      type_paiement: 'credit',
      montant_recu: 0,
      monnaie_rendue: 0,
      montant_avance: 400,
    });
  });

  it('a proforma names the anonymous customer differently and carries no payment', () => {
    const record = proformaRecord(totals, 'd', customer);
    expect(record.client_nom).toBe('Anonyme');
    expect(Object.keys(record).sort()).toEqual(
      [
        'adresse',
        'client_nom',
        'client_numero',
        'date',
        'is_proforma',
        'montant_total',
        'produits',
        'remise',
        'surplus',
      ].sort(),
    );
    expect(record.is_proforma).toBe(true);
  });

  it('dates the sale in UTC and shows it day first', () => {
    const date = defaultSaleDate(new Date(Date.UTC(2026, 0, 5, 23, 4, 9)));
    expect(date).toBe('2026-01-05 23:04:09');
    expect(shownSaleDate(date)).toBe('05/01/2026');
    expect(shownSaleDate('2026-03-31')).toBe('31/03/2026');
  });
});
