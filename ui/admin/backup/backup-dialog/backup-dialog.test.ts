/// <reference types="node" />
import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed, type ComponentFixture } from '@angular/core/testing';
import { ToastrService } from 'ngx-toastr';

import { ApiEndpoints } from '../../../core/api/api-endpoints';
import { BackupDialog } from './backup-dialog';

describe('BackupDialog', () => {
  let fixture: ComponentFixture<BackupDialog>;
  let backend: HttpTestingController;
  let toasts: { success: ReturnType<typeof vi.fn>; error: ReturnType<typeof vi.fn> };
  let saved: string[];

  const root = () => fixture.nativeElement as HTMLElement;
  const text = (selector: string) =>
    (root().querySelector(selector)?.textContent ?? '').replace(/\s+/g, ' ').trim();
  const downloadButton = () =>
    root().querySelector('[data-test="backup-download"]') as HTMLButtonElement;

  async function settle(): Promise<void> {
    await fixture.whenStable();
    fixture.detectChanges();
  }

  beforeEach(async () => {
    localStorage.clear();
    localStorage.setItem('access_token', 'jeton');
    toasts = { success: vi.fn(), error: vi.fn() };
    saved = [];
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(),
        provideHttpClientTesting(),
        { provide: ToastrService, useValue: toasts },
      ],
    });
    backend = TestBed.inject(HttpTestingController);
    URL.createObjectURL = vi.fn(() => 'blob:dump');
    URL.revokeObjectURL = vi.fn();
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      saved.push(this.download);
    });
    fixture = TestBed.createComponent(BackupDialog);
    fixture.autoDetectChanges();
    await fixture.whenStable();
  });

  afterEach(() => {
    backend.verify();
    vi.restoreAllMocks();
  });

  it('shows the figures once read, and waits for them before offering the download', async () => {
    expect(text('[data-test="backup-loading"]')).toBe('Analyse de la base de données...');
    expect(downloadButton().disabled).toBe(true);
    backend
      .expectOne({ method: 'GET', url: ApiEndpoints.BACKUP_STATS })
      .flush({ database: 'tobaro', table_count: 42, size_mb: 3.4, total_rows: 1234567 });
    await settle();
    expect(
      Array.from(root().querySelectorAll('[data-test="backup-figures"] dd')).map(
        (d) => d.textContent,
      ),
    ).toEqual(['tobaro', '42 tables', '3.4 Mo', '1 234 567 lignes']);
    expect(downloadButton().disabled).toBe(false);
    expect(text('[data-test="backup-download"]')).toBe('Télécharger le Dump SQL');
  });

  it('still lets the dump be taken when the figures cannot be read', async () => {
    backend.expectOne(ApiEndpoints.BACKUP_STATS).flush({}, { status: 500, statusText: 'Erreur' });
    await settle();
    expect(root().querySelector('[data-test="backup-figures"]')).toBeNull();
    expect(root().querySelector('[data-test="backup-loading"]')).toBeNull();
    expect(downloadButton().disabled).toBe(false);
  });

  it('starts one download for two quick clicks, and names the file after the UTC date', async () => {
    const zone = process.env['TZ'];
    process.env['TZ'] = 'Africa/Lagos';
    // Half past midnight on the 15th in a zone one hour ahead: still the 14th in UTC.
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-03-15T00:30:00+01:00'));
    try {
      backend
        .expectOne(ApiEndpoints.BACKUP_STATS)
        .flush({ database: 'tobaro', table_count: 1, size_mb: 0.1, total_rows: 3 });
      await settle();
      downloadButton().click();
      downloadButton().click();
      await settle();
      expect(downloadButton().disabled).toBe(true);
      expect(text('[data-test="backup-download"]')).toBe('Export en cours...');
      const download = backend.expectOne({ method: 'GET', url: ApiEndpoints.BACKUP_DOWNLOAD });
      expect(download.request.responseType).toBe('blob');
      download.flush(new Blob(['-- dump'], { type: 'application/sql' }));
      await settle();
      expect(saved).toEqual(['backup_tobaro_2026-03-14.sql']);
      expect(toasts.success).toHaveBeenCalledWith(
        'Sauvegarde de la base de données téléchargée avec succès !',
        'Sécurité des Données',
      );
      expect(downloadButton().disabled).toBe(false);
    } finally {
      vi.useRealTimers();
      if (zone === undefined) delete process.env['TZ'];
      else process.env['TZ'] = zone;
    }
  });

  it('says so when the dump fails and lets the user try again', async () => {
    backend
      .expectOne(ApiEndpoints.BACKUP_STATS)
      .flush({ database: 'tobaro', table_count: 1, size_mb: 0.1, total_rows: 3 });
    await settle();
    downloadButton().click();
    backend
      .expectOne(ApiEndpoints.BACKUP_DOWNLOAD)
      .flush(new Blob(['{}']), { status: 403, statusText: 'Forbidden' });
    await settle();
    expect(saved).toEqual([]);
    expect(toasts.error).toHaveBeenCalledWith(
      'Erreur lors de la génération de la sauvegarde',
      'Erreur',
    );
    expect(downloadButton().disabled).toBe(false);
  });

  it('asks the shell to close from " Fermer " and from the backdrop', async () => {
    backend.expectOne(ApiEndpoints.BACKUP_STATS).flush({});
    const closed = vi.fn();
    fixture.componentInstance.closed.subscribe(closed);
    (
      Array.from(root().querySelectorAll('button')).find(
        (b) => b.textContent === ' Fermer ',
      ) as HTMLButtonElement
    ).click();
    (root().querySelector('.tb-dialog-backdrop') as HTMLElement).click();
    expect(closed).toHaveBeenCalledTimes(2);
  });
});
