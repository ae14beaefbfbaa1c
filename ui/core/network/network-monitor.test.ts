import { TestBed } from '@angular/core/testing';
import { ToastrService } from 'ngx-toastr';

import { NetworkMonitor, NetworkTexts } from './network-monitor';

describe('NetworkMonitor', () => {
  const said: unknown[][] = [];
  let nextId = 0;
  const toasts = {
    warning: vi.fn((message: string, title: string, options: object) => (said.push(['warning', message, title, options]), { toastId: ++nextId })),
    success: vi.fn((message: string, title: string, options: object) => (said.push(['success', message, title, options]), { toastId: ++nextId })),
    remove: vi.fn((id: number) => said.push(['remove', id])),
  };

  function start(onLine: boolean): NetworkMonitor {
    vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(onLine);
    TestBed.configureTestingModule({ providers: [{ provide: ToastrService, useValue: toasts }] });
    return TestBed.inject(NetworkMonitor);
  }

  beforeEach(() => {
    said.length = 0;
    nextId = 0;
  });

  afterEach(() => vi.restoreAllMocks());

  it('says nothing at start online, and warns once at start offline', () => {
    start(true).checkInitialStatus();
    expect(said).toEqual([]);
    TestBed.resetTestingModule();
    const monitor = start(false);
    monitor.checkInitialStatus();
    expect(monitor.isOnline()).toBe(false);
    expect(said).toEqual([
      ['warning', NetworkTexts.offline, 'Hors-Ligne', { timeOut: 6000, closeButton: true, progressBar: true }],
    ]);
  });

  it('follows the device: the offline warning goes when the connection comes back', () => {
    const monitor = start(true);
    const states: boolean[] = [];
    monitor.online$.subscribe((online) => states.push(online));
    window.dispatchEvent(new Event('offline'));
    window.dispatchEvent(new Event('offline'));
    window.dispatchEvent(new Event('online'));
    expect(states).toEqual([true, false, true]);
    expect(said).toEqual([
      ['warning', NetworkTexts.offline, 'Hors-Ligne', expect.anything()],
      ['remove', 1],
      ['success', 'Connexion Internet rétablie. Vos données se synchronisent.', 'En Ligne', { timeOut: 4000, progressBar: true }],
    ]);
  });
});
