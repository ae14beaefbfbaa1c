import {
  agingBalanceOf,
  debtorInitials,
  debtorMatches,
  lateness,
  reminderLink,
  reminderMessage,
  type AgeFilter,
  type Debtor,
} from './reminder';

const awa: Debtor = {
  nom: 'Awa Traoré',
  telephone: '70 11 22 33',
  clean_tel: '22370112233',
  total_dette: 27500,
  current: 12500,
  days30_60: 0,
  over60: 15000,
  max_days: 75,
  factures: [
    {
      id: 12,
      date_vente: '2026-10-01T09:00:00Z',
      date_echeance: '2026-10-31',
      days: 75,
      montant_formate: '15 000 FCFA',
    },
    {
      id: 40,
      date_vente: '2026-12-01T09:00:00Z',
      date_echeance: '2026-12-31',
      days: 14,
      montant_formate: '12 500 FCFA',
    },
  ],
};

describe('reminders', () => {
  it('writes the standard letter with the invoices, the shop and the grouped debt', () => {
    expect(reminderMessage(awa, 'Quincaillerie du Fleuve')).toBe(
      [
        'Bonjour M/Mme Awa Traoré,',
        '',
        'Sauf erreur de notre part, votre compte client présente un solde débiteur total en cours de *27 500 FCFA* auprès de *Quincaillerie du Fleuve*.',
        '',
        '*Détail des factures :*',
        '📋 Facture #FAC-12 du 01/10/2026 (Échéance : 31/10/2026) : 15 000 FCFA',
        '📋 Facture #FAC-40 du 01/12/2026 (Échéance : 31/12/2026) : 12 500 FCFA',
        '',
        'Merci de bien vouloir passer régulariser ce montant à votre convenance.',
        '',
        'Cordialement,',
        '*Quincaillerie du Fleuve*',
      ].join('\n'),
    );
  });

  it('leaves out the invoice block without invoices and names a default shop', () => {
    const text = reminderMessage({ ...awa, factures: [] }, '  ');
    expect(text).not.toContain('Détail des factures');
    expect(text).toContain('auprès de *Notre Boutique*.\n\nMerci');
    expect(text.endsWith('*Notre Boutique*')).toBe(true);
  });

  it("takes the service's own text unchanged", () => {
    expect(reminderMessage({ ...awa, whatsapp_message: 'Texte *prêt* à envoyer' }, 'X')).toBe(
      'Texte *prêt* à envoyer',
    );
  });

  it('encodes the whole text into the click-to-chat address', () => {
    const link = reminderLink('22370112233', 'Bonjour M/Mme Awa,\n*27 500 FCFA* & 📋 #FAC-12 ?');
    expect(link).toBe(
      'https://wa.me/22370112233?text=Bonjour%20M%2FMme%20Awa%2C%0A*27%20500%20FCFA*%20%26%20%F0%9F%93%8B%20%23FAC-12%20%3F',
    );
    expect(decodeURIComponent(new URL(link).searchParams.get('text')!)).toContain('📋');
    // The host refuses addresses with spaces or line breaks: none may remain.
    expect(link).not.toMatch(/\s/);
  });
});

describe('aged balance', () => {
  it('reads a missing or partial answer as zeros and no debtor', () => {
    expect(agingBalanceOf(null)).toEqual({
      total_receivables: 0,
      total_current: 0,
      total_30_60: 0,
      total_over_60: 0,
      debtors_count: 0,
      debtors: [],
    });
    expect(agingBalanceOf({ total_receivables: 500, debtors: 'x' }).debtors).toEqual([]);
  });

  const koffi: Debtor = {
    nom: 'Koffi Mensah',
    telephone: '0700',
    current: 0,
    days30_60: 4000,
    over60: 0,
  };
  const seydou: Debtor = { nom: 'Seydou', telephone: null, current: 2000, days30_60: 0, over60: 0 };
  const all = [awa, koffi, seydou];
  it.each([
    ['all', '', ['Awa Traoré', 'Koffi Mensah', 'Seydou']],
    ['current', '', ['Awa Traoré', 'Seydou']],
    ['d30_60', '', ['Koffi Mensah']],
    ['over60', '', ['Awa Traoré']],
    ['all', '  KOFFI ', ['Koffi Mensah']],
    ['all', '70 11', ['Awa Traoré']],
    ['current', 'koffi', []],
  ] as const)('filter %s with "%s"', (filter, search, names) => {
    expect(
      all.filter((d) => debtorMatches(d, filter as AgeFilter, search)).map((d) => d.nom),
    ).toEqual(names);
  });

  it.each([
    [61, 'critique'],
    [60, 'vigilance'],
    [31, 'vigilance'],
    [30, 'normal'],
    [0, 'normal'],
    [null, 'normal'],
  ] as const)('%s days late is %s', (days, grade) => {
    expect(lateness(days)).toBe(grade);
  });

  it('shows the first two letters in capitals', () => {
    expect(debtorInitials(' awa traoré')).toBe('AW');
    expect(debtorInitials(null)).toBe('');
  });
});
