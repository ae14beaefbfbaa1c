import { provideHttpClient } from '@angular/common/http';
import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';

import { BusyService } from '../feedback/busy.service';
import { HealthProbe } from '../network/health-probe';
import { Synchroniser } from '../offline/synchroniser.service';
import { App } from './app';

describe('App', () => {
  const synchroniser = { start: vi.fn() };
  const toasts = {
    warning: vi.fn(() => ({ toastId: 1 })),
    success: vi.fn(),
    info: vi.fn(),
    error: vi.fn(),
    remove: vi.fn(),
  };

  beforeEach(async () => {
    await TestBed.configureTestingModule({
      imports: [App],
      providers: [
        provideRouter([]),
        provideHttpClient(),
        { provide: ToastrService, useValue: toasts },
        { provide: Synchroniser, useValue: synchroniser },
        { provide: HealthProbe, useValue: { answers: async () => true } },
      ],
    }).compileComponents();
  });

  afterEach(() => {
    delete window.__TOBARO__;
    vi.restoreAllMocks();
  });

  it('asks the host for an update once at start, and only inside the host', async () => {
    const first = TestBed.createComponent(App);
    first.detectChanges();
    await first.whenStable();

    const calls: string[] = [];
    window.__TOBARO__ = {
      invoke: (command: string) => {
        calls.push(command);
        return Promise.resolve(null);
      },
    };
    const second = TestBed.createComponent(App);
    second.detectChanges();
    await second.whenStable();
    second.detectChanges();
    expect(calls).toEqual(['updater.check']);
    expect(toasts.error).not.toHaveBeenCalled();
  });

  it('holds the router outlet and the busy overlay, with the text a screen gives it', async () => {
    const fixture = TestBed.createComponent(App);
    TestBed.inject(BusyService).show('Chargement des établissements...');
    fixture.detectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    expect(root.querySelector('router-outlet')).not.toBeNull();
    expect(root.querySelector('ngx-spinner')).not.toBeNull();
    expect(root.querySelector('.busy-text')?.textContent?.trim()).toBe(
      'Chargement des établissements...',
    );
  });

  it('starts the synchroniser, and tells a device that starts offline, once', async () => {
    vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false);
    const fixture = TestBed.createComponent(App);
    fixture.detectChanges();
    await fixture.whenStable();
    expect(synchroniser.start).toHaveBeenCalled();
    expect(toasts.warning).toHaveBeenCalledTimes(1);
    expect(toasts.warning).toHaveBeenCalledWith(
      'Mode Hors-Ligne activé. La caisse reste opérationnelle et synchronisera dès le retour du réseau.',
      'Hors-Ligne',
      expect.anything(),
    );
  });
});
