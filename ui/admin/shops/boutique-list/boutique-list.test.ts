import { provideHttpClient } from '@angular/common/http';
import { type ComponentFixture, TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { Observable, of, throwError } from 'rxjs';

import { BusyService } from '../../../core/feedback/busy.service';
import { NetworkMonitor } from '../../../core/network/network-monitor';
import type { Nature } from '../../../core/shop/nature';
import { NaturesService } from '../../../core/shop/natures.service';
import { ShopAdminService } from '../shop-admin.service';
import type { ShopRecord } from '../shop-record';
import { BoutiqueList } from './boutique-list';

const general: Nature = {
  id: 1,
  name: 'Commerce Général',
  slug: 'default',
  config: { units: ['unité'] },
};
const centrale: ShopRecord = {
  id: 1,
  nom: 'Boutique Centrale',
  nature_id: 1,
  couleur_principale: '#6b3afd',
  couleur_secondaire: '#10b981',
};
const annexe: ShopRecord = {
  id: 2,
  nom: 'Annexe Tissus',
  nature_id: 1,
  couleur_principale: '#0284c7',
  couleur_secondaire: '#38bdf8',
};

describe('BoutiqueList, saving a shop whose colours changed', () => {
  const toasts = { error: vi.fn(), success: vi.fn(), warning: vi.fn() };
  const updateShop = vi.fn<(id: number | string, body: unknown) => Observable<null>>(() =>
    of(null),
  );

  let fixture: ComponentFixture<BoutiqueList>;

  async function open(): Promise<HTMLElement> {
    TestBed.configureTestingModule({
      imports: [BoutiqueList],
      providers: [
        provideRouter([]),
        provideHttpClient(),
        { provide: NetworkMonitor, useValue: { isOnline: () => true } },
        {
          provide: ShopAdminService,
          useValue: {
            getShops: () => of([centrale, annexe]),
            getNetworkReport: () => of([]),
            updateShop,
          },
        },
        { provide: NaturesService, useValue: { getAllNatures: () => of([general]) } },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
      ],
    });
    fixture = TestBed.createComponent(BoutiqueList);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    return fixture.nativeElement as HTMLElement;
  }

  function button(root: ParentNode, text: string): HTMLButtonElement {
    const found = [...root.querySelectorAll('button')].find((b) => b.textContent?.trim() === text);
    if (!found) throw new Error(`no button ${text}`);
    return found;
  }

  async function recolour(
    root: HTMLElement,
    shop: string,
    accent: string,
    nom?: string,
  ): Promise<void> {
    const card = [...root.querySelectorAll('[data-test="shop-card"]')].find(
      (c) => c.querySelector('h2')?.textContent === shop,
    )!;
    button(card, 'Modifier').click();
    await fixture.whenStable();
    if (nom !== undefined) type(root, '#shop-nom', nom);
    button(root, 'Personnaliser le Style').click();
    await fixture.whenStable();
    type(root, '#shop-accent', accent);
    button(root, 'Mettre à jour la Boutique').click();
    await fixture.whenStable();
  }

  function type(root: HTMLElement, selector: string, value: string): void {
    const input = root.querySelector(selector) as HTMLInputElement;
    input.value = value;
    input.dispatchEvent(new Event('input'));
  }

  const accentNow = () => document.documentElement.style.getPropertyValue('--tb-accent');

  beforeEach(() => {
    vi.clearAllMocks();
    localStorage.clear();
    document.documentElement.removeAttribute('style');
    localStorage.setItem('boutique_id', '1');
    localStorage.setItem('boutique_nom', 'Boutique Centrale');
  });

  it('re-themes the page at once and renames the current shop when it is the one edited', async () => {
    const root = await open();
    await recolour(root, 'Boutique Centrale', '#e11d48', 'Centrale Bamako');
    expect(updateShop).toHaveBeenCalledWith(
      1,
      expect.objectContaining({ couleur_principale: '#e11d48', nom: 'Centrale Bamako' }),
    );
    expect(accentNow()).toBe('#e11d48');
    expect(localStorage.getItem('tb_boutique_accent')).toBe('#e11d48');
    expect(localStorage.getItem('boutique_nom')).toBe('Centrale Bamako');
    expect(toasts.success).toHaveBeenCalledWith('Boutique mise à jour avec succès', 'Succès');
  });

  it("leaves the page's colours and the current shop alone when another shop is edited", async () => {
    const root = await open();
    await recolour(root, 'Annexe Tissus', '#e11d48', 'Annexe Kati');
    expect(updateShop).toHaveBeenCalledWith(
      2,
      expect.objectContaining({ couleur_principale: '#e11d48' }),
    );
    expect(accentNow()).toBe('');
    expect(localStorage.getItem('tb_boutique_accent')).toBeNull();
    expect(localStorage.getItem('boutique_id')).toBe('1');
    expect(localStorage.getItem('boutique_nom')).toBe('Boutique Centrale');
  });
});

describe('BoutiqueList, cards and network totals', () => {
  const toasts = { error: vi.fn(), success: vi.fn(), warning: vi.fn() };
  let shops: ShopRecord[];
  let report: () => Observable<unknown[]>;
  const api = {
    getShops: vi.fn(() => of(shops)),
    getNetworkReport: vi.fn(() => report()),
    toggleShopStatus: vi.fn<(id: number | string) => Observable<unknown>>(() => of({})),
    deleteShop: vi.fn<(id: number | string) => Observable<unknown>>(() => of({})),
  };
  let fixture: ComponentFixture<BoutiqueList>;

  async function open(): Promise<HTMLElement> {
    TestBed.configureTestingModule({
      imports: [BoutiqueList],
      providers: [
        provideRouter([]),
        provideHttpClient(),
        { provide: NetworkMonitor, useValue: { isOnline: () => true } },
        { provide: ShopAdminService, useValue: api },
        { provide: NaturesService, useValue: { getAllNatures: () => of([general]) } },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
      ],
    });
    fixture = TestBed.createComponent(BoutiqueList);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    return fixture.nativeElement as HTMLElement;
  }

  function card(root: HTMLElement, nom: string): HTMLElement {
    return [...root.querySelectorAll<HTMLElement>('[data-test="shop-card"]')].find(
      (c) => c.querySelector('h2')?.textContent === nom,
    )!;
  }

  function buttonIn(root: ParentNode, text: string): HTMLButtonElement | undefined {
    return [...root.querySelectorAll('button')].find((b) => b.textContent?.trim() === text);
  }

  beforeEach(() => {
    vi.clearAllMocks();
    localStorage.clear();
    localStorage.setItem('boutique_id', '1');
    shops = [centrale, { ...annexe, is_active: false }];
    report = () =>
      of([
        { id: 1, nom: 'Boutique Centrale', revenue: 1250000, users_count: 1, sales_count: 40 },
        { id: 2, nom: 'Annexe Tissus', revenue: null, users_count: 2 },
      ]);
  });

  it('offers to block an open shop and to unblock a blocked one, then reloads', async () => {
    const root = await open();
    expect(buttonIn(card(root, 'Boutique Centrale'), 'Bloquer')).toBeDefined();
    const unblock = buttonIn(card(root, 'Annexe Tissus'), 'Débloquer')!;
    expect(unblock).toBeDefined();
    unblock.click();
    await fixture.whenStable();
    expect(api.toggleShopStatus).toHaveBeenCalledWith(2);
    expect(api.getShops).toHaveBeenCalledTimes(2);
  });

  it('marks the current shop as the active session and lets the others be taken', async () => {
    const root = await open();
    expect(buttonIn(card(root, 'Boutique Centrale'), 'Session Active')?.disabled).toBe(true);
    expect(buttonIn(card(root, 'Annexe Tissus'), 'Prendre le contrôle')?.disabled).toBe(false);
  });

  it('deletes a shop only once the dialog is confirmed', async () => {
    const root = await open();
    buttonIn(card(root, 'Annexe Tissus'), 'Supprimer')!.click();
    await fixture.whenStable();
    const dialog = root.querySelector('[aria-labelledby="delete-shop-title"]') as HTMLElement;
    expect(dialog.textContent).toContain(
      'Êtes-vous sûr de vouloir supprimer définitivement le point de vente Annexe Tissus ? Toutes les données associées seront supprimées.',
    );
    expect(api.deleteShop).not.toHaveBeenCalled();
    buttonIn(dialog, 'Supprimer')!.click();
    await fixture.whenStable();
    expect(api.deleteShop).toHaveBeenCalledWith(2);
    expect(toasts.success).toHaveBeenCalledWith('Boutique supprimée avec succès', 'Succès');
  });

  it.each([
    ['adds the network figures', true, '1 250 000 F CFA', '3 personnels'],
    ['leaves the totals at zero when the report fails', false, '0 F CFA', '0 personnel'],
  ])('%s', async (_case, answered, revenue, staff) => {
    if (!answered) report = () => throwError(() => ({ status: 500 }));
    const root = await open();
    expect(root.querySelector('[data-test="network-revenue"]')?.textContent).toBe(revenue);
    expect(root.querySelector('[data-test="network-staff"]')?.textContent).toBe(staff);
    expect(toasts.error).not.toHaveBeenCalled();
  });
});
