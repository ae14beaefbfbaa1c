import { type ComponentFixture, TestBed } from '@angular/core/testing';
import { ToastrService } from 'ngx-toastr';
import { Observable, of, throwError } from 'rxjs';

import { BusyService } from '../../../core/feedback/busy.service';
import type { Nature } from '../../../core/shop/nature';
import { NaturesService } from '../../../core/shop/natures.service';
import { NatureManagement } from './nature-management';

const pharmacie: Nature = {
  id: 9,
  name: 'Pharmacie',
  slug: 'pharmacie',
  description: 'Officine',
  is_active: true,
  config: { units: ['boîte', 'flacon'] },
};

describe('NatureManagement', () => {
  const toasts = { error: vi.fn(), success: vi.fn(), warning: vi.fn() };
  const natures = {
    getAllNatures: vi.fn(() => of<Nature[]>([pharmacie])),
    createNature: vi.fn<(body: unknown) => Observable<unknown>>(() => of({})),
    updateNature: vi.fn<(id: unknown, body: unknown) => Observable<unknown>>(() => of({})),
    deleteNature: vi.fn<(id: unknown) => Observable<unknown>>(() => of({})),
  };
  let fixture: ComponentFixture<NatureManagement>;

  async function open(): Promise<HTMLElement> {
    TestBed.configureTestingModule({
      imports: [NatureManagement],
      providers: [
        { provide: NaturesService, useValue: natures },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
      ],
    });
    fixture = TestBed.createComponent(NatureManagement);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    return fixture.nativeElement as HTMLElement;
  }

  async function click(root: HTMLElement, text: string): Promise<void> {
    const found = [...root.querySelectorAll('button')].find((b) => b.textContent?.trim() === text);
    if (!found) throw new Error(`no button ${text}`);
    found.click();
    await fixture.whenStable();
  }

  function type(root: HTMLElement, selector: string, value: string): void {
    const input = root.querySelector(selector) as HTMLInputElement;
    input.value = value;
    input.dispatchEvent(new Event('input'));
  }

  beforeEach(() => vi.clearAllMocks());

  it('stores units typed with blanks around the commas as the trimmed names', async () => {
    const root = await open();
    await click(root, 'Ajouter une Nature');
    expect((root.querySelector('#nature-units') as HTMLInputElement).value).toBe('unité');
    type(root, '#nature-name', 'Textile');
    type(root, '#nature-units', 'a , b,c ');
    await fixture.whenStable();
    await click(root, 'Enregistrer');
    expect(natures.createNature).toHaveBeenCalledWith({
      name: 'Textile',
      description: '',
      is_active: true,
      config: { units: ['a', 'b', 'c'] },
    });
    expect(toasts.success).toHaveBeenCalledWith('Nature créée avec succès', 'Succès');
    expect(natures.getAllNatures).toHaveBeenCalledTimes(2);
  });

  it('opens an edit on the record with its units joined, and sends the update', async () => {
    const root = await open();
    expect(root.querySelector('[data-test="nature-row"]')?.textContent).toContain('boîte, flacon');
    await click(root, 'Modifier');
    expect(root.querySelector('#nature-form-title')?.textContent?.trim()).toBe(
      'Modifier une Nature',
    );
    expect((root.querySelector('#nature-units') as HTMLInputElement).value).toBe('boîte, flacon');
    await click(root, 'Mettre à jour');
    expect(natures.updateNature).toHaveBeenCalledWith(9, {
      name: 'Pharmacie',
      description: 'Officine',
      is_active: true,
      config: { units: ['boîte', 'flacon'] },
    });
    expect(toasts.success).toHaveBeenCalledWith('Nature modifiée avec succès', 'Succès');
  });

  it.each([
    [
      "the service's error",
      {
        error: 'Cette nature est utilisée par au moins une boutique et ne peut pas être supprimée.',
        message: 'autre',
      },
      'Cette nature est utilisée par au moins une boutique et ne peut pas être supprimée.',
    ],
    [
      "the screen's own text without one",
      { message: 'Données invalides' },
      'Erreur lors de la suppression',
    ],
  ])('shows %s when a delete is refused', async (_case, body, text) => {
    natures.deleteNature.mockReturnValueOnce(throwError(() => ({ status: 422, error: body })));
    const root = await open();
    await click(root, 'Supprimer');
    expect(root.textContent).toContain(
      ' Êtes-vous sûr de vouloir supprimer définitivement la nature Pharmacie ? Cette action est irréversible. ',
    );
    const dialog = root.querySelector('[aria-labelledby="nature-delete-title"]') as HTMLElement;
    [...dialog.querySelectorAll('button')]
      .find((b) => b.textContent?.trim() === 'Supprimer')!
      .click();
    await fixture.whenStable();
    expect(natures.deleteNature).toHaveBeenCalledWith(9);
    expect(toasts.error).toHaveBeenCalledWith(text, 'Erreur');
    expect(toasts.success).not.toHaveBeenCalled();
  });

  it('says so when there is no nature', async () => {
    natures.getAllNatures.mockReturnValueOnce(of([]));
    const root = await open();
    expect(root.textContent).toContain('Aucune nature trouvée.');
  });
});
