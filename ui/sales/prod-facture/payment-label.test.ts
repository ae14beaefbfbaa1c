import { getPaymentLabel, paymentMethodOf } from './payment-label';

describe('payment label', () => {
  it.each([
    ['especes', 'Espèces'],
    ['contant', 'Comptant / Espèces'],
    ['WAVE', 'Wave Mobile Money'],
    ['ORANGE_MONEY', 'Orange Money'],
    ['om', 'Orange Money'],
    ['mtn_momo', 'Moov Money'],
    ['Card', 'Carte Bancaire'],
    ['cheque', 'Chèque'],
    ['credit', 'Crédit (À terme)'],
    ['virement', 'VIREMENT'],
    ['', 'Espèces'],
    [null, 'Espèces'],
  ] as const)('%s → %s', (method, label) => expect(getPaymentLabel(method)).toBe(label));

  it.each([
    [{ moyen_paiement: 'wave', statut: 'credit' }, 'wave'],
    [{ moyen_paiement: '', statut: 'credit' }, 'credit'],
    [{ moyen_paiement: null, statut: '  ' }, 'especes'],
    [{}, 'especes'],
  ])('%o pays with %s', (invoice, method) => expect(paymentMethodOf(invoice)).toBe(method));
});
