import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';

import { ApiEndpoints } from '../api/api-endpoints';
import { REPORT_FAILURES } from '../http/report-context';
import { ThermalPrinter } from './thermal-printer.service';

describe('ThermalPrinter', () => {
  let http: HttpTestingController;
  let printer: ThermalPrinter;

  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [provideHttpClient(), provideHttpClientTesting()],
    });
    http = TestBed.inject(HttpTestingController);
    printer = TestBed.inject(ThermalPrinter);
  });

  afterEach(() => http.verify());

  it.each([
    ['ticket', 42, `${ApiEndpoints.IMPRESSION_TICKET}/42`],
    ['ticket-z', 7, `${ApiEndpoints.IMPRESSION_TICKET_Z}/7`],
  ] as const)('sends the %s to the till printer', async (kind, id, url) => {
    const done = printer.print(kind, id);
    const request = http.expectOne(url);
    expect(request.request.method).toBe('POST');
    request.flush({ message: 'Ticket imprimé' });
    expect(await done).toBe(true);
  });

  it.each([
    ['no printer configured', 501, 'Aucune imprimante thermique n\u2019est configurée.'],
    ['a printer that failed', 500, 'Erreur'],
    ['no service at all', 0, ''],
  ])('answers false, quietly, for %s', async (_case, status, message) => {
    const done = printer.print('ticket-z', 7);
    const request = http.expectOne(`${ApiEndpoints.IMPRESSION_TICKET_Z}/7`);
    // The caller prints through the window instead: no error toast for this request.
    expect(request.request.context.get(REPORT_FAILURES)).toBe(false);
    if (status === 0) request.error(new ProgressEvent('error'));
    else request.flush({ message }, { status, statusText: 'x' });
    expect(await done).toBe(false);
  });
});
