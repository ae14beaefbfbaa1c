import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { of, throwError, type Observable } from 'rxjs';

import type { GenerationAnswer } from '../day-shapes';
import { ReportService } from '../report.service';
import { RapportGenerate } from './rapport-generate';

describe('RapportGenerate', () => {
  let answer: () => Observable<GenerationAnswer>;
  let pdf: () => Observable<Blob>;
  const bodies: unknown[] = [];
  const toasts = { success: vi.fn(), error: vi.fn(), warning: vi.fn() };

  async function screen() {
    TestBed.configureTestingModule({
      imports: [RapportGenerate],
      providers: [
        provideRouter([]),
        {
          provide: ReportService,
          useValue: {
            generate: (b: unknown) => {
              bodies.push(b);
              return answer();
            },
            reportPdf: () => pdf(),
          },
        },
        { provide: ToastrService, useValue: toasts },
      ],
    });
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigate').mockResolvedValue(true);
    const fixture = TestBed.createComponent(RapportGenerate);
    fixture.componentRef.setInput('now', () => new Date(2026, 11, 15, 9, 0));
    fixture.autoDetectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    return { root, navigate, settle: () => fixture.whenStable() };
  }

  beforeEach(() => {
    vi.clearAllMocks();
    bodies.length = 0;
    localStorage.setItem('boutique_id', '3');
    answer = () => of({ message: 'Rapport généré avec succès', report: { id: 8 } });
    pdf = () => of(new Blob(['%PDF']));
  });

  afterEach(() => {
    localStorage.clear();
    vi.useRealTimers();
  });

  it('offers no day after today, and keeps today when a later one is forced', async () => {
    const s = await screen();
    const field = s.root.querySelector<HTMLInputElement>('#report-day')!;
    expect(field.max).toBe('2026-12-15');
    expect(field.value).toBe('2026-12-15');
    expect(s.root.querySelector('[data-test="period"]')!.textContent).toBe(
      'MARDI 15 DÉCEMBRE 2026',
    );
    field.value = '2026-12-16';
    field.dispatchEvent(new Event('change'));
    await s.settle();
    expect(field.value).toBe('2026-12-15');
  });

  it('generates, saves the PDF and returns to the list a second later', async () => {
    const s = await screen();
    vi.useFakeTimers();
    const click = vi
      .spyOn(HTMLAnchorElement.prototype, 'click')
      .mockImplementation(() => undefined);
    s.root.querySelector<HTMLButtonElement>('[data-test="generate"]')!.click();
    expect(bodies).toEqual([{ date: '2026-12-15', boutique_id: 3 }]);
    expect(toasts.success).toHaveBeenCalledWith('Rapport généré avec succès', 'Succès');
    expect(click).toHaveBeenCalled();
    expect(s.navigate).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1000);
    expect(s.navigate).toHaveBeenCalledWith(['/rapports']);
    click.mockRestore();
  });

  it('returns at once when the PDF fails, and stays with the reason when generation fails', async () => {
    pdf = () => throwError(() => ({ status: 500 }));
    let s = await screen();
    s.root.querySelector<HTMLButtonElement>('[data-test="generate"]')!.click();
    await s.settle();
    expect(toasts.error).toHaveBeenCalledWith(
      'Rapport généré mais erreur lors du téléchargement automatique',
      'Erreur',
    );
    expect(s.navigate).toHaveBeenCalledWith(['/rapports']);

    TestBed.resetTestingModule();
    answer = () =>
      throwError(() => ({
        status: 422,
        error: { message: "La date du rapport ne peut pas être postérieure à aujourd'hui." },
      }));
    s = await screen();
    s.root.querySelector<HTMLButtonElement>('[data-test="generate"]')!.click();
    await s.settle();
    expect(toasts.error).toHaveBeenLastCalledWith(
      "La date du rapport ne peut pas être postérieure à aujourd'hui.",
      'Erreur',
    );
    expect(s.navigate).not.toHaveBeenCalled();
    expect(s.root.querySelector<HTMLButtonElement>('[data-test="generate"]')!.disabled).toBe(false);
  });
});
