import { provideHttpClient, withInterceptors } from '@angular/common/http';
import { HttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { ToastrService } from 'ngx-toastr';
import { firstValueFrom } from 'rxjs';

import { API_BASE } from '../api/api-endpoints';
import { HEALTH_ADDRESS, HealthProbe, IS_PROBE } from './health-probe';
import { NetworkMonitor, NetworkTexts, STANDALONE_EDITION } from './network-monitor';
import { reachabilityReporter } from './reachability-reporter';

describe('NetworkMonitor', () => {
  const said: unknown[][] = [];
  let nextId = 0;
  let serviceAnswers: boolean;
  const probe = { answers: vi.fn(async () => serviceAnswers) };
  const toasts = {
    warning: vi.fn(
      (message: string, title: string, options: object) => (
        said.push(['warning', message, title, options]),
        { toastId: ++nextId }
      ),
    ),
    success: vi.fn(
      (message: string, title: string, options: object) => (
        said.push(['success', message, title, options]),
        { toastId: ++nextId }
      ),
    ),
    remove: vi.fn((id: number) => said.push(['remove', id])),
  };

  function start(onLine: boolean, standalone = false): NetworkMonitor {
    vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(onLine);
    TestBed.configureTestingModule({
      providers: [
        { provide: ToastrService, useValue: toasts },
        { provide: HealthProbe, useValue: probe },
        { provide: STANDALONE_EDITION, useValue: standalone },
      ],
    });
    return TestBed.inject(NetworkMonitor);
  }

  const states = (monitor: NetworkMonitor) => {
    const seen: boolean[] = [];
    monitor.online$.subscribe((online) => seen.push(online));
    return seen;
  };

  beforeEach(() => {
    said.length = 0;
    nextId = 0;
    serviceAnswers = true;
    probe.answers.mockClear();
  });

  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  describe('in the cloud edition (the network matters too)', () => {
    it('says nothing at start online, and warns once at start offline', async () => {
      start(true).checkInitialStatus();
      await vi.waitFor(() => expect(probe.answers).toHaveBeenCalled());
      expect(said).toEqual([]);
      TestBed.resetTestingModule();
      const monitor = start(false);
      monitor.checkInitialStatus();
      await vi.waitFor(() => expect(probe.answers).toHaveBeenCalledTimes(2));
      expect(monitor.isOnline()).toBe(false);
      expect(said).toEqual([
        [
          'warning',
          NetworkTexts.offline,
          'Hors-Ligne',
          { timeOut: 6000, closeButton: true, progressBar: true },
        ],
      ]);
    });

    it('follows the device: the offline warning goes when the connection comes back', () => {
      const monitor = start(true);
      const seen = states(monitor);
      window.dispatchEvent(new Event('offline'));
      window.dispatchEvent(new Event('offline'));
      window.dispatchEvent(new Event('online'));
      expect(seen).toEqual([true, false, true]);
      expect(said).toEqual([
        ['warning', NetworkTexts.offline, 'Hors-Ligne', expect.anything()],
        ['remove', 1],
        [
          'success',
          'Connexion Internet rétablie. Vos données se synchronisent.',
          'En Ligne',
          { timeOut: 4000, progressBar: true },
        ],
      ]);
    });
  });

  describe('in the standalone edition (the service is on this machine)', () => {
    it('stays online with no network link while the local service answers', async () => {
      const monitor = start(false, true);
      const seen = states(monitor);
      monitor.checkInitialStatus();
      await vi.waitFor(() => expect(probe.answers).toHaveBeenCalledTimes(1));
      window.dispatchEvent(new Event('offline'));
      await vi.waitFor(() => expect(probe.answers).toHaveBeenCalledTimes(2));
      expect(seen).toEqual([true]);
      expect(said).toEqual([]);
    });

    it('goes offline when a request gets no answer, probes with a growing delay, and comes back when the service answers', async () => {
      vi.useFakeTimers();
      const monitor = start(true, true);
      const seen = states(monitor);
      serviceAnswers = false;
      monitor.reportNoAnswer();
      expect(monitor.isOnline()).toBe(false);
      const probesAt = async (ms: number) => {
        await vi.advanceTimersByTimeAsync(ms);
        return probe.answers.mock.calls.length;
      };
      expect(await probesAt(999)).toBe(0);
      expect(await probesAt(1)).toBe(1);
      expect(await probesAt(1_999)).toBe(1);
      expect(await probesAt(1)).toBe(2);
      expect(await probesAt(4_000)).toBe(3);
      // A request that fails meanwhile does not push the planned probe back.
      monitor.reportNoAnswer();
      serviceAnswers = true;
      expect(await probesAt(8_000)).toBe(4);
      expect(monitor.isOnline()).toBe(true);
      expect(seen).toEqual([true, false, true]);
      expect(said.map((s) => s[0])).toEqual(['warning', 'remove', 'success']);
      // Answered: nothing more is probed.
      expect(await probesAt(120_000)).toBe(4);
    });

    it('asks the service at once when checked by hand, without waiting for the planned probe', async () => {
      const monitor = start(true, true);
      monitor.reportNoAnswer();
      serviceAnswers = false;
      expect(await monitor.checkNow()).toBe(false);
      serviceAnswers = true;
      expect(await monitor.checkNow()).toBe(true);
      expect(probe.answers).toHaveBeenCalledTimes(2);
      expect(monitor.isOnline()).toBe(true);
    });

    it('takes any answer of a request, even a refusal, as the service being back', () => {
      const monitor = start(true, true);
      monitor.reportNoAnswer();
      expect(monitor.isOnline()).toBe(false);
      monitor.reportAnswered();
      expect(monitor.isOnline()).toBe(true);
    });
  });
});

describe('the reachability filter and the health probe', () => {
  const monitor = { reportAnswered: vi.fn(), reportNoAnswer: vi.fn() };
  let http: HttpClient;
  let backend: HttpTestingController;

  beforeEach(() => {
    monitor.reportAnswered.mockClear();
    monitor.reportNoAnswer.mockClear();
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(withInterceptors([reachabilityReporter])),
        provideHttpClientTesting(),
        { provide: NetworkMonitor, useValue: monitor },
      ],
    });
    http = TestBed.inject(HttpClient);
    backend = TestBed.inject(HttpTestingController);
  });

  afterEach(() => backend.verify());

  const address = `${API_BASE}/produits`;

  it.each([
    ['an answer', (r: ReturnType<HttpTestingController['expectOne']>) => r.flush([]), 'answered'],
    [
      'a refusal',
      (r: ReturnType<HttpTestingController['expectOne']>) =>
        r.flush({}, { status: 500, statusText: 'E' }),
      'answered',
    ],
    [
      'no answer',
      (r: ReturnType<HttpTestingController['expectOne']>) =>
        r.error(new ProgressEvent('error'), { status: 0 }),
      'silent',
    ],
  ])('reports %s from the service', async (_case, outcome, report) => {
    const done = firstValueFrom(http.get(address)).catch(() => undefined);
    outcome(backend.expectOne(address));
    await done;
    expect([
      monitor.reportAnswered.mock.calls.length,
      monitor.reportNoAnswer.mock.calls.length,
    ]).toEqual(report === 'answered' ? [1, 0] : [0, 1]);
  });

  it('ignores other hosts and the probe itself', async () => {
    const other = firstValueFrom(http.get('https://example.org/x')).catch(() => undefined);
    backend.expectOne('https://example.org/x').error(new ProgressEvent('error'), { status: 0 });
    await other;
    const probe = TestBed.inject(HealthProbe).answers();
    const call = backend.expectOne(HEALTH_ADDRESS);
    expect(call.request.context.get(IS_PROBE)).toBe(true);
    call.error(new ProgressEvent('error'), { status: 0 });
    expect(await probe).toBe(false);
    expect(monitor.reportNoAnswer).not.toHaveBeenCalled();
  });

  it.each([
    ['answers', 200, true],
    ['refuses (an older service without the probe)', 404, true],
    ['does not answer', 0, false],
  ])('the probe says the service is reachable when it %s', async (_case, status, reachable) => {
    const probe = TestBed.inject(HealthProbe).answers();
    const call = backend.expectOne(HEALTH_ADDRESS);
    if (status === 0) call.error(new ProgressEvent('error'), { status: 0 });
    else call.flush({ status: 'ok' }, { status, statusText: 'x' });
    expect(await probe).toBe(reachable);
  });
});
