import { TestBed } from '@angular/core/testing';
import { ToastrService } from 'ngx-toastr';

import { UpdateCheck } from './update-check.service';

describe('UpdateCheck', () => {
  const said: unknown[][] = [];
  const speak = (kind: string) => (message: string, title?: string) =>
    said.push(title === undefined ? [kind, message] : [kind, message, title]);
  let updates: UpdateCheck;
  let calls: string[];

  function host(answers: Record<string, () => Promise<unknown>>): void {
    window.__TOBARO__ = {
      invoke: (command: string) => {
        calls.push(command);
        return (answers[command] ?? (() => Promise.reject(new Error('Commande non autorisée'))))();
      },
    };
  }

  beforeEach(() => {
    said.length = 0;
    calls = [];
    TestBed.configureTestingModule({
      providers: [
        {
          provide: ToastrService,
          useValue: {
            info: speak('info'),
            success: speak('success'),
            warning: speak('warning'),
            error: speak('error'),
          },
        },
      ],
    });
    updates = TestBed.inject(UpdateCheck);
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
  });

  afterEach(() => {
    delete window.__TOBARO__;
    vi.restoreAllMocks();
  });

  it('does nothing at start in a plain browser, and tells the user on demand', async () => {
    await updates.checkAtStart();
    expect(said).toEqual([]);
    await updates.checkOnDemand();
    expect(said).toEqual([
      [
        'warning',
        "Les mises à jour sont disponibles uniquement dans l'application bureau.",
        'Info',
      ],
    ]);
  });

  it('installs an offered update, worded for each entry point', async () => {
    host({
      'updater.check': () => Promise.resolve({ version: '4.5.0', rid: 7 }),
      'updater.download_and_install': () => Promise.resolve(null),
    });
    await updates.checkAtStart();
    await updates.checkOnDemand();
    expect(said).toEqual([
      ['info', 'Mise à jour disponible: 4.5.0', 'Mise à jour'],
      ['success', 'Mise à jour installée. Redémarrage requis.', 'Succès'],
      ['info', 'Mise à jour disponible : v4.5.0', 'Mise à jour'],
      ['success', 'Mise à jour installée. Redémarrage requis.', 'Succès'],
    ]);
    expect(console.log).toHaveBeenCalledWith('Update found: 4.5.0');
  });

  it('stays quiet at start when current, and reports failures', async () => {
    host({ 'updater.check': () => Promise.resolve(null) });
    await updates.checkAtStart();
    await updates.checkOnDemand();
    host({});
    await updates.checkAtStart();
    await updates.checkOnDemand();
    expect(said).toEqual([
      ['info', 'Vous avez la dernière version.', 'Tobaro'],
      ['error', 'Erreur de verification de nouvelle mise a jour'],
      ['error', 'Erreur lors de la vérification des mises à jour.', 'Erreur'],
    ]);
  });
});
