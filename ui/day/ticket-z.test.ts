import type { TicketZ } from './day-shapes';
import { closingTicket, closerName, reportTicket } from './ticket-z';

const day: TicketZ = {
  boutique: { nom: 'Boutique Awa', adresse: 'Sikasso', telephone: '70112233' },
  date: '2026-12-15',
  heure_cloture: '21:05',
  cloture_par: 'Awa',
  fond_de_caisse: 20000,
  ventes_especes: 150000,
  recouvrements_especes: 10000,
  depenses_especes: 5000,
  solde_theorique: 175000,
  especes_physique: 175500,
  ecart_caisse: 500,
  mobile_money: 12000,
  carte_bancaire: 3000,
  ventes_credit: 8000,
  total_ventes_net: 173000,
  total_depenses: 5000,
  benefice_net: 41000,
  nombre_ventes: 9,
  notes: 'RAS',
  report_id: 4,
};

describe('closing Ticket Z', () => {
  it('prints every flow of a full day, the surplus signed', () => {
    const t = closingTicket(day);
    expect(t.cash.map((l) => `${l.label} ${l.value}`)).toEqual([
      'Fond de caisse : 20 000 F',
      'Ventes espèces : + 150 000 F',
      'Recouvrement créances : + 10 000 F',
      'Dépenses espèces : - 5 000 F',
      'Solde Théorique : 175 000 F',
      'Espèces Réelles : 175 500 F',
      'ÉCART DE CAISSE : +500 F',
    ]);
    expect(t.others.map((l) => l.label)).toEqual([
      'Mobile Money :',
      'Carte / Chèque / Vir. :',
      'Ventes à crédit :',
    ]);
    expect(t.summary.at(-1)).toEqual({
      label: 'BÉNÉFICE NET :',
      value: '41 000 FCFA',
      strong: true,
    });
    expect([t.shop, t.address, t.phone, t.operator, t.sales, t.notes]).toEqual([
      'Boutique Awa',
      'Sikasso',
      '70112233',
      'Awa',
      9,
      'RAS',
    ]);
  });

  it('leaves out installments, card takings and credit sales when there were none', () => {
    const t = closingTicket({
      ...day,
      recouvrements_especes: 0,
      carte_bancaire: 0,
      ventes_credit: null,
      ecart_caisse: -2500,
      boutique: null,
      notes: '  ',
    });
    const labels = [...t.cash, ...t.others].map((l) => l.label);
    expect(labels).not.toContain('Recouvrement créances :');
    expect(labels).not.toContain('Carte / Chèque / Vir. :');
    expect(labels).not.toContain('Ventes à crédit :');
    expect(t.cash.at(-1)!.value).toBe('-2 500 F');
    expect([t.shop, t.address, t.phone, t.notes]).toEqual(['TOBARO COMMERCE', 'Bamako', '---', '']);
  });
});

describe('report Ticket Z', () => {
  const nested: TicketZ = {
    ...day,
    numero_ticket_z: 'Z-0004',
    ventes: {
      nombre: 9,
      total_global: 173000,
      total_especes: 150000,
      total_mobile_money: 12000,
      total_credit: 8000,
      total_recouvrement: 10000,
    },
    depenses: { total: 5000, total_especes: 5000 },
    caisse: { fond_de_caisse: 20000, solde_theorique: 175000, solde_physique: 175500, ecart: 500 },
  };

  it('reads the nested figures', () => {
    const t = reportTicket(nested);
    expect(t.turnover[0]).toEqual({ label: 'Total Ventes (9):', value: '173 000 F', strong: true });
    expect(t.outflows.map((l) => l.value)).toEqual(['-5 000 F', '-5 000 F']);
    expect(t.drawer.at(-1)!.value).toBe('+500 FCFA');
    expect(t.number).toBe('Z-0004');
  });

  it.each([
    ['a plain name', 'Awa', 'Awa'],
    ['a user object', { name: 'Moussa' }, 'Moussa'],
    ['nobody', null, 'Administrateur'],
    ['an object without a name', { id: 3 }, 'Administrateur'],
  ])('names the operator from %s', (_case, closer, shown) => {
    expect(reportTicket({ ...nested, cloture_par: closer }).operator).toBe(shown);
  });

  it('falls back on the shop block it lacks', () => {
    const t = reportTicket({ ventes: null, caisse: null });
    expect([t.shop, t.address, t.phone, t.operator]).toEqual([
      'TOBARO POS',
      'Commerce Général',
      'N/A',
      'Administrateur',
    ]);
    expect(t.drawer.at(-1)!.value).toBe('0 FCFA');
    expect(closerName(42)).toBe('');
  });
});
