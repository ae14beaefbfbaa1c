import { type ComponentFixture, TestBed } from '@angular/core/testing';
import { ToastrService } from 'ngx-toastr';
import { Observable, of, throwError } from 'rxjs';

import { BusyService } from '../../../core/feedback/busy.service';
import type { Nature } from '../../../core/shop/nature';
import { ShopAdminService } from '../shop-admin.service';
import { ShopFormDialog } from './shop-form-dialog';

const general: Nature = {
  id: 1,
  name: 'Commerce Général',
  slug: 'default',
  config: { units: ['unité'] },
};

describe('ShopFormDialog', () => {
  const toasts = { error: vi.fn(), success: vi.fn(), warning: vi.fn() };
  const createShop = vi.fn<(body: unknown) => Observable<unknown>>(() => of(null));
  let fixture: ComponentFixture<ShopFormDialog>;

  async function open(): Promise<HTMLElement> {
    TestBed.configureTestingModule({
      imports: [ShopFormDialog],
      providers: [
        { provide: ShopAdminService, useValue: { createShop } },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
      ],
    });
    fixture = TestBed.createComponent(ShopFormDialog);
    fixture.componentRef.setInput('natures', [general]);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    return fixture.nativeElement as HTMLElement;
  }

  function button(root: HTMLElement, text: string): HTMLButtonElement {
    const found = [...root.querySelectorAll('button')].find((b) => b.textContent?.trim() === text);
    if (!found)
      throw new Error(
        `no button ${text} in ${root.querySelector('.tab')?.outerHTML.slice(0, 600)}`,
      );
    return found;
  }

  async function showStyleTab(root: HTMLElement): Promise<void> {
    button(root, 'Personnaliser le Style').click();
    await vi.waitFor(() => button(root, 'USD ($)'));
  }

  function type(root: HTMLElement, selector: string, value: string): void {
    const input = root.querySelector(selector) as HTMLInputElement;
    input.value = value;
    input.dispatchEvent(new Event('input'));
  }

  /**
   * Picks a PNG of `size` bytes in the logo field. Reading 2 Mo takes the
   * test's DOM many seconds, so the reader hands back a small address of the
   * file it was given.
   */
  async function pickLogo(root: HTMLElement, size: number): Promise<File[]> {
    const read: File[] = [];
    vi.spyOn(FileReader.prototype, 'readAsDataURL').mockImplementation(function (
      this: FileReader,
      blob: Blob,
    ) {
      read.push(blob as File);
      Object.defineProperty(this, 'result', { value: 'data:image/png;base64,iVBORw0KGgo=' });
      this.onload?.(new ProgressEvent('load') as ProgressEvent<FileReader>);
    });
    const picker = root.querySelector('[data-test="logo-file"]') as HTMLInputElement;
    const file = new File([new Uint8Array(size)], 'logo.png', { type: 'image/png' });
    Object.defineProperty(picker, 'files', { value: [file], configurable: true });
    picker.dispatchEvent(new Event('change'));
    await fixture.whenStable();
    return read;
  }

  beforeEach(() => vi.clearAllMocks());
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['refuses a logo of 2 097 153 bytes', 2_097_153, false],
    ['takes a logo of exactly 2 097 152 bytes', 2_097_152, true],
  ])('%s', async (_case, size, taken) => {
    const root = await open();
    await showStyleTab(root);
    const read = await pickLogo(root, size);
    if (taken) {
      expect(read.map((f) => f.size)).toEqual([size]);
      expect(toasts.warning).not.toHaveBeenCalled();
      expect(root.textContent).toContain('Logo configuré');
      expect((root.querySelector('.preview-logo') as HTMLImageElement).src).toMatch(
        /^data:image\/png;base64,/,
      );
    } else {
      expect(read).toEqual([]);
      expect(toasts.warning).toHaveBeenCalledWith(
        "L'image du logo ne doit pas dépasser 2 Mo.",
        'Fichier Trop Volumineux',
      );
      expect(root.textContent).not.toContain('Logo configuré');
      expect(root.querySelector('.badge-initials')?.textContent).toBe('BTQ');
    }
  });

  it('previews the shop as it is typed', async () => {
    const root = await open();
    type(root, '#shop-nom', 'kati market');
    type(root, '#shop-telephone', '76 00 11 22');
    await showStyleTab(root);
    button(root, 'USD ($)').click();
    type(root, '#shop-slogan', '');
    await fixture.whenStable();
    const preview = root.querySelector('[data-test="preview"]') as HTMLElement;
    expect(preview.querySelector('.badge-initials')?.textContent).toBe('KA');
    expect(preview.textContent).toContain('kati market');
    expect(preview.textContent).toContain('Slogan...');
    expect(preview.textContent).toContain('76 00 11 22');
    expect(preview.textContent).toContain('15 000 USD');
    expect(preview.textContent).toContain(' Format A4');
  });

  it('sends nothing and warns on the first tab when the name is missing', async () => {
    const root = await open();
    await showStyleTab(root);
    (root.querySelector('form') as HTMLFormElement).dispatchEvent(new Event('submit'));
    await fixture.whenStable();
    expect(createShop).not.toHaveBeenCalled();
    expect(toasts.warning).toHaveBeenCalledWith(
      "Veuillez renseigner le nom et la nature de l'activité.",
      'Formulaire Incomplet',
    );
    expect(root.querySelector('#shop-nom')).not.toBeNull();
    expect(root.textContent).toContain(
      ' Le nom commercial est obligatoire (au moins 2 caractères). ',
    );
  });

  it.each([
    ['message', { message: 'Le nom est déjà pris.', error: 'autre' }, 'Le nom est déjà pris.'],
    ['error', { error: 'Nature inconnue.' }, 'Nature inconnue.'],
    ['neither', {}, "Erreur lors de l'enregistrement de la boutique"],
  ])(
    "stays open with what was typed when refused, showing the body's %s",
    async (_case, body, text) => {
      createShop.mockReturnValueOnce(throwError(() => ({ status: 422, error: body })));
      const root = await open();
      const saved = vi.fn();
      fixture.componentInstance.saved.subscribe(saved);
      type(root, '#shop-nom', 'Boutique Kati');
      await fixture.whenStable();
      button(root, 'Enregistrer la Boutique').click();
      await fixture.whenStable();
      expect(createShop).toHaveBeenCalledWith(
        expect.objectContaining({ nom: 'Boutique Kati', nature_id: 1, format_facture: 'A4' }),
      );
      expect(toasts.error).toHaveBeenCalledWith(text, 'Erreur');
      expect(saved).not.toHaveBeenCalled();
      expect((root.querySelector('#shop-nom') as HTMLInputElement).value).toBe('Boutique Kati');
    },
  );
});
