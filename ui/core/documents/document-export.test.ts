import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { ToastrService } from 'ngx-toastr';

import { ApiEndpoints } from '../api/api-endpoints';
import { BusyService } from '../feedback/busy.service';
import { NatureLoader } from '../shop/nature-loader.service';
import { documentBody, documentFileName, documentShopId } from './document-request';
import { DocumentExport } from './document-export.service';

describe('document request', () => {
  const none = { contextShopId: null, storedShopId: null };

  it.each([
    [
      'the caller names the shop',
      'facture',
      5,
      { boutique_id: 9 },
      { contextShopId: 2, storedShopId: '3' },
      9,
    ],
    [
      'an inventory names its shop',
      'inventaire',
      4,
      {},
      { contextShopId: 2, storedShopId: '3' },
      4,
    ],
    ['an inventory without id', 'inventaire', 0, {}, { contextShopId: 2, storedShopId: '3' }, 2],
    ['the current shop', 'facture', 5, {}, { contextShopId: '2', storedShopId: '3' }, 2],
    ['the stored shop', 'bilan', 0, {}, { contextShopId: null, storedShopId: '3' }, 3],
    [
      'a stored "undefined" is no shop',
      'bilan',
      0,
      {},
      { contextShopId: undefined, storedShopId: 'undefined' },
      null,
    ],
    ['no shop at all', 'bilan', 0, {}, none, null],
  ] as const)('%s', (_case, type, id, extra, sources, expected) => {
    expect(documentShopId(type, id, extra, sources)).toBe(expected);
  });

  it('merges the extras over type, id and shop, and leaves empty ones out', () => {
    const sources = { contextShopId: 2, storedShopId: null };
    expect(documentBody('facture', '42', {}, sources)).toEqual({
      type: 'facture',
      id: 42,
      boutique_id: 2,
    });
    expect(
      documentBody('bilan', undefined, { start_date: '2025-01-01', end_date: '2025-12-31' }, none),
    ).toEqual({
      type: 'bilan',
      id: 0,
      start_date: '2025-01-01',
      end_date: '2025-12-31',
    });
    expect(
      documentBody('journal', 0, { id: 7, type: 'autre', search: '', journal_id: null }, sources),
    ).toEqual({
      type: 'autre',
      id: 7,
      boutique_id: 2,
    });
  });

  it.each([
    ['facture', 42, 'Facture_FAC-2025-00042.pdf', 'Facture_FAC-2025-00042.pdf'],
    ['proforma', 12, undefined, 'proforma-12.pdf'],
    ['bilan', 0, undefined, 'bilan-export.pdf'],
    ['journal', undefined, '', 'journal-export.pdf'],
  ] as const)('%s %s saves as %s → %s', (type, id, name, expected) => {
    expect(documentFileName(type, id, name)).toBe(expected);
  });
});

describe('DocumentExport', () => {
  let backend: HttpTestingController;
  let exporter: DocumentExport;
  let toasts: {
    info: ReturnType<typeof vi.fn>;
    success: ReturnType<typeof vi.fn>;
    error: ReturnType<typeof vi.fn>;
  };
  let busy: { show: ReturnType<typeof vi.fn>; hide: ReturnType<typeof vi.fn> };
  const pdf = new Blob(['%PDF-1.4'], { type: 'application/pdf' });

  beforeEach(() => {
    localStorage.clear();
    localStorage.setItem('boutique_id', '3');
    localStorage.setItem('access_token', 'jeton');
    toasts = { info: vi.fn(), success: vi.fn(), error: vi.fn() };
    busy = { show: vi.fn(), hide: vi.fn() };
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(),
        provideHttpClientTesting(),
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: busy },
        { provide: NatureLoader, useValue: { getCurrentBoutique: () => null } },
      ],
    });
    backend = TestBed.inject(HttpTestingController);
    exporter = TestBed.inject(DocumentExport);
    URL.createObjectURL = vi.fn(() => 'blob:document');
    URL.revokeObjectURL = vi.fn();
  });

  afterEach(() => {
    backend.verify();
    vi.restoreAllMocks();
    delete window.__TOBARO__;
  });

  it('posts the request with the shared headers and saves the answer under its name', async () => {
    const clicked: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicked.push(this.download);
    });
    const done = exporter.download('facture', '42', 'Facture_FAC-2025-00042.pdf');
    const request = backend.expectOne(ApiEndpoints.PDF_GENERATE);
    expect(request.request.method).toBe('POST');
    expect(request.request.body).toEqual({ type: 'facture', id: 42, boutique_id: 3 });
    expect(request.request.responseType).toBe('blob');
    expect(request.request.headers.get('Authorization')).toBe('Bearer jeton');
    expect(request.request.headers.get('X-Boutique-Id')).toBe('3');
    expect(busy.show).toHaveBeenCalled();
    expect(toasts.info).toHaveBeenCalledWith('Génération du PDF...', 'Export');
    request.flush(pdf);
    await done;
    expect(clicked).toEqual(['Facture_FAC-2025-00042.pdf']);
    expect(toasts.success).toHaveBeenCalledWith('PDF téléchargé avec succès', 'Succès');
    expect(busy.hide).toHaveBeenCalledTimes(1);
  });

  it('reports a failed rendering and still closes the overlay', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const done = exporter.download('bilan');
    backend
      .expectOne(ApiEndpoints.PDF_GENERATE)
      .flush(new Blob(['{}']), { status: 500, statusText: 'Erreur' });
    await done;
    expect(toasts.error).toHaveBeenCalledWith('Erreur lors de la génération du PDF.', 'Erreur');
    expect(toasts.success).not.toHaveBeenCalled();
    expect(busy.hide).toHaveBeenCalledTimes(1);
  });

  it('opens the document in a window that prints itself once loaded', async () => {
    const opened = new EventTarget() as EventTarget & {
      focus: () => void;
      print: ReturnType<typeof vi.fn>;
    };
    opened.focus = () => undefined;
    opened.print = vi.fn();
    const open = vi.spyOn(window, 'open').mockReturnValue(opened as unknown as Window);
    const done = exporter.print('facture', 7);
    expect(toasts.info).toHaveBeenCalledWith("Préparation de l'impression...", 'Impression');
    backend.expectOne(ApiEndpoints.PDF_GENERATE).flush(pdf);
    await done;
    expect(open).toHaveBeenCalledWith('blob:document', '_blank');
    expect(opened.print).not.toHaveBeenCalled();
    opened.dispatchEvent(new Event('load'));
    expect(opened.print).toHaveBeenCalledTimes(1);
    expect(toasts.success).toHaveBeenCalledWith('Document prêt à imprimer', 'Succès');
    expect(busy.hide).toHaveBeenCalledTimes(1);
  });

  it('says the document is ready even when no window can open, and reports a failure', async () => {
    vi.spyOn(window, 'open').mockReturnValue(null);
    const ready = exporter.print('facture', 7);
    backend.expectOne(ApiEndpoints.PDF_GENERATE).flush(pdf);
    await ready;
    expect(toasts.success).toHaveBeenCalledWith('Document prêt à imprimer', 'Succès');

    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const failed = exporter.print('facture', 7);
    backend.expectOne(ApiEndpoints.PDF_GENERATE).error(new ProgressEvent('error'), { status: 0 });
    await failed;
    expect(toasts.error).toHaveBeenCalledWith(
      "Erreur lors de la préparation de l'impression",
      'Erreur',
    );
    expect(busy.hide).toHaveBeenCalledTimes(2);
  });

  describe('inside the desktop host', () => {
    let calls: [string, unknown][];
    let answer: () => Promise<unknown>;

    beforeEach(() => {
      calls = [];
      answer = () => Promise.resolve({ printed: true });
      window.__TOBARO__ = {
        invoke: (command, args) => {
          calls.push([command, args]);
          return answer();
        },
      };
    });

    it('hands the PDF bytes to the host and opens no window', async () => {
      const open = vi.spyOn(window, 'open');
      const done = exporter.print('facture', 42);
      backend.expectOne(ApiEndpoints.PDF_GENERATE).flush(pdf);
      await done;
      expect(open).not.toHaveBeenCalled();
      // "%PDF-1.4" in base64, with no data-address prefix.
      expect(calls).toEqual([
        ['document.print_pdf', { data: 'JVBERi0xLjQ=', title: 'facture-42' }],
      ]);
      expect(toasts.success).toHaveBeenCalledWith('Document prêt à imprimer', 'Succès');
      expect(toasts.error).not.toHaveBeenCalled();
      expect(busy.hide).toHaveBeenCalledTimes(1);
    });

    it("takes a cancelled print dialog as the user's choice", async () => {
      answer = () => Promise.resolve({ printed: false });
      const done = exporter.print('proforma', 12);
      backend.expectOne(ApiEndpoints.PDF_GENERATE).flush(pdf);
      await done;
      expect(toasts.success).toHaveBeenCalledWith('Document prêt à imprimer', 'Succès');
      expect(toasts.error).not.toHaveBeenCalled();
    });

    it.each([
      ['refuses the command', 'Commande non autorisée : document.print_pdf'],
      ['cannot print', 'Impression impossible : Imprimante hors ligne'],
    ])('reports the error toast, never success, when the host %s', async (_case, reason) => {
      vi.spyOn(console, 'error').mockImplementation(() => undefined);
      const open = vi.spyOn(window, 'open');
      answer = () => Promise.reject(new Error(reason));
      const done = exporter.print('facture', 7);
      backend.expectOne(ApiEndpoints.PDF_GENERATE).flush(pdf);
      await done;
      expect(toasts.error).toHaveBeenCalledWith(
        "Erreur lors de la préparation de l'impression",
        'Erreur',
      );
      expect(toasts.success).not.toHaveBeenCalled();
      expect(open).not.toHaveBeenCalled();
      expect(busy.hide).toHaveBeenCalledTimes(1);
    });

    it('still saves a download as a file', async () => {
      const clicked: string[] = [];
      vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
        this: HTMLAnchorElement,
      ) {
        clicked.push(this.download);
      });
      const done = exporter.download('facture', 42);
      backend.expectOne(ApiEndpoints.PDF_GENERATE).flush(pdf);
      await done;
      expect(clicked).toEqual(['facture-42.pdf']);
      expect(calls).toEqual([]);
    });
  });
});
