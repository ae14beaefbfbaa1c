import { type ComponentFixture, TestBed } from '@angular/core/testing';
import { ToastrService } from 'ngx-toastr';
import { Observable, of } from 'rxjs';

import { BusyService } from '../../../core/feedback/busy.service';
import { FiscalYearService, type FiscalYear } from '../fiscal-year.service';
import { AnneeCreate, typedYear } from './annee-create';

describe('the year typed in the field', () => {
  it.each([
    [2026, 2026],
    ['2027', 2027],
    [null, null],
    ['', null],
    ['  ', null],
    ['20.5', null],
    ['abc', null],
  ])('%j reads as %j', (value, year) => {
    expect(typedYear(value)).toBe(year);
  });
});

describe('AnneeCreate', () => {
  const toasts = { error: vi.fn(), success: vi.fn(), warning: vi.fn() };
  const years = {
    getYears: vi.fn(() =>
      of<FiscalYear[]>([
        { id: 3, annee: 2025, is_active: false, created_at: '2025-01-02T08:00:00Z' },
      ]),
    ),
    addYear: vi.fn<(annee: number) => Observable<unknown>>(() => of({})),
    toggleYear: vi.fn<(id: unknown) => Observable<unknown>>(() => of({})),
    deleteYear: vi.fn<(id: unknown) => Observable<unknown>>(() => of({})),
  };
  let fixture: ComponentFixture<AnneeCreate>;

  async function open(): Promise<HTMLElement> {
    TestBed.configureTestingModule({
      imports: [AnneeCreate],
      providers: [
        { provide: FiscalYearService, useValue: years },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
      ],
    });
    fixture = TestBed.createComponent(AnneeCreate);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    return fixture.nativeElement as HTMLElement;
  }

  function activate(root: HTMLElement): void {
    [...root.querySelectorAll('button')]
      .find((b) => b.textContent?.trim() === "Activer l'année")!
      .click();
  }

  beforeEach(() => vi.clearAllMocks());

  it('starts on the current year and sends it', async () => {
    const root = await open();
    const field = root.querySelector('#annee-field') as HTMLInputElement;
    expect(field.value).toBe(String(new Date().getFullYear()));
    activate(root);
    await fixture.whenStable();
    expect(years.addYear).toHaveBeenCalledWith(new Date().getFullYear());
    expect(toasts.success).toHaveBeenCalledWith('Année ajoutée avec succès', 'Succès');
  });

  it('sends nothing once the field is emptied', async () => {
    const root = await open();
    const field = root.querySelector('#annee-field') as HTMLInputElement;
    field.value = '';
    field.dispatchEvent(new Event('input'));
    activate(root);
    await fixture.whenStable();
    expect(years.addYear).not.toHaveBeenCalled();
    expect(toasts.success).not.toHaveBeenCalled();
  });

  it('shows a closed year with its date and offers to reopen it', async () => {
    const root = await open();
    const row = root.querySelector('[data-test="year-row"]') as HTMLElement;
    expect(row.textContent).toContain('Exercice 2025');
    expect(row.textContent).toContain('Clôturé');
    expect(row.textContent).toContain('02/01/25');
    (row.querySelector('button[title="Réactiver"]') as HTMLButtonElement).click();
    await fixture.whenStable();
    expect(years.toggleYear).toHaveBeenCalledWith(3);
    expect(toasts.success).toHaveBeenCalledWith('Statut mis à jour', 'Succès');
  });
});
