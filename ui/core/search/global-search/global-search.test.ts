import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { Subject } from 'rxjs';

import { DataService } from '../../data/data.service';
import { NatureLoader } from '../../shop/nature-loader.service';
import { natureLink } from '../../shop/nature-link';
import { GlobalSearch } from './global-search';

describe('GlobalSearch', () => {
  /** Every search sent, with the answer the test gives it. */
  let sent: { address: string; answer: Subject<unknown> }[];
  let slug: string;

  async function open() {
    TestBed.configureTestingModule({
      imports: [GlobalSearch],
      providers: [
        provideRouter([]),
        {
          provide: DataService,
          useValue: {
            getAll: (address: string) => {
              const answer = new Subject<unknown>();
              sent.push({ address, answer });
              return answer;
            },
          },
        },
        { provide: NatureLoader, useValue: { link: (path: string) => natureLink(path, slug) } },
      ],
    });
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigateByUrl').mockResolvedValue(true);
    const fixture = TestBed.createComponent(GlobalSearch);
    const closed = vi.fn();
    fixture.componentInstance.closed.subscribe(() => {
      closed();
      fixture.componentRef.setInput('isOpen', false);
    });
    fixture.componentRef.setInput('isOpen', true);
    // The clock is the test's: the view is redrawn by hand after each step.
    const settle = async () => {
      await vi.advanceTimersByTimeAsync(0);
      fixture.detectChanges();
    };
    await settle();
    const root = fixture.nativeElement as HTMLElement;
    const field = () => root.querySelector('input[type="search"]') as HTMLInputElement;
    const type = async (text: string) => {
      field().value = text;
      field().dispatchEvent(new Event('input'));
      await settle();
    };
    const key = async (k: string) => {
      document.dispatchEvent(new KeyboardEvent('keydown', { key: k }));
      await settle();
    };
    return { fixture, root, navigate, closed, settle, field, type, key };
  }

  const query = (address: string) => address.slice(address.indexOf('?') + 1);
  const answer = {
    produits: [{ id: 1, nom: 'Riz', stock_status: 'disponible', stock_restant: 40 }],
    clients: [
      { id: 5, nom: 'Awa Traoré', has_credit: true, total_dette: 15000, count_credits: 2 },
      { id: 6, nom: 'Awa Diallo', has_credit: false },
    ],
    factures: [{ id: 42, numero: 'FAC-2026-00042', statut: 'paye', montant_total: 5000 }],
    total_count: 4,
  };

  beforeEach(() => {
    sent = [];
    slug = 'default';
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());

  it('searches "@" and a name 200 ms after the last key, with the customer kind', async () => {
    const { type, root, settle } = await open();
    expect(sent.map((s) => query(s.address))).toEqual(['q=']);
    await type('@A');
    await vi.advanceTimersByTimeAsync(100);
    await type('@Awa ');
    await vi.advanceTimersByTimeAsync(199);
    expect(sent.length).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    await settle();
    expect(sent.map((s) => query(s.address))).toEqual(['q=', 'q=%40Awa&type=clients']);
    expect(root.querySelector('[data-filter="clients"]')!.classList).toContain('active');
    sent[1].answer.next(answer);
    await settle();
    expect(root.querySelectorAll('[data-test="search-customer"]').length).toBe(2);
    expect(root.querySelector('[data-test="search-product"]')).toBeNull();
    expect(root.textContent).toContain('Crédit: 15');
    expect(root.textContent).toContain('(2 fact.)');
  });

  it('never lets an older answer replace a newer one', async () => {
    const { type, root, settle } = await open();
    await type('riz');
    await vi.advanceTimersByTimeAsync(200);
    await type('riz blanc');
    await vi.advanceTimersByTimeAsync(200);
    expect(sent.length).toBe(3);
    sent[2].answer.next({ ...answer, produits: [{ id: 2, nom: 'Riz blanc' }], total_count: 1 });
    sent[1].answer.next(answer);
    await settle();
    const names = [...root.querySelectorAll('[data-test="search-product"] strong')].map(
      (e) => e.textContent,
    );
    expect(names).toEqual(['Riz blanc']);
  });

  it('keeps the previous results when a search fails', async () => {
    const { type, root, settle } = await open();
    sent[0].answer.next(answer);
    await settle();
    await type('riz');
    await vi.advanceTimersByTimeAsync(200);
    sent[1].answer.error(new Error('hors ligne'));
    await settle();
    expect(root.querySelectorAll('[data-test="search-product"]').length).toBe(1);
    expect(root.querySelector('.spinner')).toBeNull();
  });

  it('wraps the arrows over the flat list and opens the debtors screen of the nature', async () => {
    slug = 'vetement';
    const { key, root, navigate, closed, settle } = await open();
    sent[0].answer.next(answer);
    await settle();
    await key('ArrowUp');
    expect(root.querySelector('.result.selected')!.textContent).toContain('FAC-2026-00042');
    await key('ArrowDown');
    expect(root.querySelector('.result.selected')!.textContent).toContain('Riz');
    await key('ArrowDown');
    await key('Enter');
    expect(closed).toHaveBeenCalled();
    expect(navigate).toHaveBeenCalledWith('/vetement/credits/debtors');
  });

  it('rewrites the field for a chip and searches at once', async () => {
    const { type, field, root, settle } = await open();
    await type('# riz');
    (root.querySelector('[data-filter="all"]') as HTMLButtonElement).click();
    await settle();
    expect(field().value).toBe('riz');
    expect(query(sent.at(-1)!.address)).toBe('q=riz');
    (root.querySelector('[data-filter="factures"]') as HTMLButtonElement).click();
    await settle();
    expect(field().value).toBe('! riz');
    expect(query(sent.at(-1)!.address)).toBe('q=!%20riz&type=factures');
  });

  it('searches the last query again when reopened', async () => {
    const { fixture, type, key, settle } = await open();
    await type('Fac 42');
    await vi.advanceTimersByTimeAsync(200);
    await key('Escape');
    fixture.componentRef.setInput('isOpen', true);
    await settle();
    expect(sent.map((s) => query(s.address))).toEqual([
      'q=',
      'q=Fac%2042&type=factures',
      'q=Fac%2042&type=factures',
    ]);
  });

  it('copies a branch for a customer and reads "Copié !" for 3 s without opening the product', async () => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    const { root, navigate, settle } = await open();
    sent[0].answer.next({
      produits: [
        {
          id: 3,
          nom: 'Pagne wax',
          stock_status: 'rupture',
          stock_restant: 0,
          total_stock_filiales: 7,
          filiales_disponibles: [
            { boutique_id: 2, nom: 'Kalaban', adresse: 'Rue 12', telephone: '76', quantite: 7 },
          ],
        },
      ],
      total_count: 1,
    });
    await settle();
    expect(root.textContent).toContain('Rupture (0)');
    expect(root.textContent).toContain('Disponible dans 1 autre(s) filiale(s) (7');
    const button = (label: string) =>
      [...root.querySelectorAll('button')].find((b) => b.textContent?.trim() === label)!;
    button('Aperçu coordonnées client').click();
    await settle();
    button('Copier pour client').click();
    await vi.advanceTimersByTimeAsync(0);
    await settle();
    expect(writeText.mock.calls[0]).toEqual([expect.stringMatching(/Prix : Non précisé$/)]);
    expect(button('Copié !')).toBeDefined();
    await vi.advanceTimersByTimeAsync(3000);
    await settle();
    expect(button('Copier pour client')).toBeDefined();
    expect(navigate).not.toHaveBeenCalled();
  });
});
