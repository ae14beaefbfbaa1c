import { monnaieRendue, resteAPayer, setPaymentMethod } from './payment';

describe('payment', () => {
  const cash = { typePaiement: 'contant', moyenPaiement: 'wave', montantRecu: 0 } as const;

  it('Espèces fills an empty amount with the net total and keeps a typed one', () => {
    expect(setPaymentMethod(cash, 'especes', 4200)).toEqual({
      typePaiement: 'contant',
      moyenPaiement: 'especes',
      montantRecu: 4200,
    });
    expect(setPaymentMethod({ ...cash, montantRecu: 5000 }, 'especes', 4200).montantRecu).toBe(
      5000,
    );
  });

  it('credit changes the payment type and leaves the amount', () => {
    expect(setPaymentMethod(cash, 'credit', 4200)).toEqual({
      typePaiement: 'credit',
      moyenPaiement: 'credit',
      montantRecu: 0,
    });
  });

  it.each([
    ['contant', 5000, 4200, 800],
    ['contant', 3000, 4200, 0],
    ['credit', 5000, 4200, 0],
  ] as const)('change on %s with %s for %s is %s', (type, recu, net, change) =>
    expect(monnaieRendue(type, recu, net)).toBe(change),
  );

  it.each([
    ['credit', 1000, 4200, 3200],
    ['credit', 9000, 4200, 0],
    ['contant', 0, 4200, 0],
  ] as const)('remaining debt on %s with advance %s of %s is %s', (type, avance, net, reste) =>
    expect(resteAPayer(type, avance, net)).toBe(reste),
  );
});
