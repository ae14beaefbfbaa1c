import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { type ComponentFixture, TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { Observable, of } from 'rxjs';

import { ApiEndpoints } from '../../../core/api/api-endpoints';
import { BusyService } from '../../../core/feedback/busy.service';
import { ShopAdminService } from '../shop-admin.service';
import { ShopManagerCreate } from './shop-manager-create';

const natures = [
  { id: 4, name: 'Quincaillerie', slug: 'quincaillerie', config: { units: ['pièce', 'kg'] } },
  { id: 1, name: 'Commerce Général', slug: 'default', config: { units: ['unité'] } },
];

describe('ShopManagerCreate', () => {
  const toasts = { error: vi.fn(), success: vi.fn(), warning: vi.fn() };
  const createShopWithManager = vi.fn<(body: unknown) => Observable<unknown>>(() =>
    of<unknown>({ message: 'Boutique et Gérant créés avec succès' }),
  );
  let fixture: ComponentFixture<ShopManagerCreate>;

  /** Opens the screen and answers its natures request with `answer`. */
  async function open(answer: object): Promise<HTMLElement> {
    TestBed.configureTestingModule({
      imports: [ShopManagerCreate],
      providers: [
        provideRouter([]),
        provideHttpClient(),
        provideHttpClientTesting(),
        { provide: ShopAdminService, useValue: { createShopWithManager } },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
      ],
    });
    fixture = TestBed.createComponent(ShopManagerCreate);
    fixture.autoDetectChanges();
    TestBed.inject(HttpTestingController).expectOne(ApiEndpoints.NATURES).flush(answer);
    await fixture.whenStable();
    return fixture.nativeElement as HTMLElement;
  }

  function type(root: HTMLElement, selector: string, value: string): void {
    const input = root.querySelector(selector) as HTMLInputElement;
    input.value = value;
    input.dispatchEvent(new Event('input'));
  }

  function submit(root: HTMLElement): void {
    (root.querySelector('form') as HTMLFormElement).dispatchEvent(new Event('submit'));
  }

  async function fillAll(root: HTMLElement, confirmation = 'secret1'): Promise<void> {
    type(root, '#init-nom', 'Boutique Kati');
    type(root, '#init-telephone', '76 00 11 22');
    type(root, '#init-adresse', 'Kati, marché central');
    type(root, '#init-manager-name', 'Awa Traoré');
    type(root, '#init-manager-email', 'awa@example.ml');
    type(root, '#init-password', 'secret1');
    type(root, '#init-password-confirmation', confirmation);
    await fixture.whenStable();
  }

  beforeEach(() => vi.clearAllMocks());

  it.each([
    ['a plain list', natures],
    ['an object whose data is the list', { data: natures }],
  ])('fills the nature list from %s and preselects the "default" nature', async (_case, answer) => {
    const root = await open(answer);
    const options = [...root.querySelectorAll('#init-nature option')].map((o) =>
      o.textContent?.trim(),
    );
    expect(options).toEqual([
      "Sélectionnez une nature d'activité...",
      'Quincaillerie (quincaillerie)',
      'Commerce Général (default)',
    ]);
    expect(
      (
        root.querySelector('#init-nature') as HTMLSelectElement
      ).selectedOptions[0].textContent?.trim(),
    ).toBe('Commerce Général (default)');
  });

  it("sends the manager's e-mail as the shop's and the shop's phone as the manager's, then opens the shops", async () => {
    const root = await open(natures);
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigateByUrl').mockResolvedValue(true);
    await fillAll(root);
    submit(root);
    await fixture.whenStable();
    expect(createShopWithManager).toHaveBeenCalledTimes(1);
    const body = createShopWithManager.mock.calls[0][0] as {
      boutique: Record<string, unknown>;
      manager: Record<string, unknown>;
    };
    expect(body.boutique).toMatchObject({
      nom: 'Boutique Kati',
      email: 'awa@example.ml',
      telephone: '76 00 11 22',
      nature_id: 1,
    });
    expect(body.manager).toEqual({
      name: 'Awa Traoré',
      email: 'awa@example.ml',
      password: 'secret1',
      telephone: '76 00 11 22',
    });
    expect(Object.keys(body.boutique).sort()).toEqual(
      [
        'nom',
        'adresse',
        'telephone',
        'email',
        'logo',
        'description_facture',
        'description_bordereau',
        'description_recu',
        'footer_facture',
        'footer_bordereau',
        'footer_recu',
        'couleur_principale',
        'couleur_secondaire',
        'devise',
        'format_facture',
        'nature_id',
      ].sort(),
    );
    expect(toasts.success).toHaveBeenCalledWith('Boutique et Gérant créés avec succès', 'Succès');
    expect(navigate).toHaveBeenCalledWith('/boutiques');
  });

  it('refuses passwords that differ, and says so under the confirmation', async () => {
    const root = await open(natures);
    await fillAll(root, 'secret2');
    (root.querySelector('#init-password-confirmation') as HTMLInputElement).dispatchEvent(
      new Event('blur'),
    );
    await fixture.whenStable();
    expect(root.textContent).toContain(' Les mots de passe ne correspondent pas. ');
    expect((root.querySelector('button[type="submit"]') as HTMLButtonElement).disabled).toBe(true);
    submit(root);
    expect(createShopWithManager).not.toHaveBeenCalled();
    expect(toasts.error).toHaveBeenCalledWith('Les mots de passe ne correspondent pas', 'Erreur');
  });

  it('warns and sends nothing while a required field is empty', async () => {
    const root = await open(natures);
    submit(root);
    expect(createShopWithManager).not.toHaveBeenCalled();
    expect(toasts.warning).toHaveBeenCalledWith(
      'Veuillez remplir correctement tous les champs obligatoires (*).',
      'Formulaire Incomplet',
    );
    await fixture.whenStable();
    expect(root.textContent).toContain(' Le nom commercial est obligatoire (2 car. min). ');
  });
});
