import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inject } from 'vitest';

import { runCli } from './tobaro-cli';
import { startService } from './service';

/** A service of one test file, on its own database. */
export interface FreshService {
  readonly baseUrl: string;
  readonly database: string;
  readonly binary: string;
  stop(): Promise<void>;
}

/**
 * Starts tobaro-server over a new database, initialised the way the desktop
 * launcher does it (schema and reference data, no account).
 */
export async function startFreshService(): Promise<FreshService> {
  const failure = inject('serviceError');
  if (failure) throw new Error(failure);
  const binary = inject('serverBinary');
  const dataDir = await mkdtemp(join(tmpdir(), 'tobaro-e2e-'));
  const database = join(dataDir, 'db.sqlite');
  try {
    await runCli(binary, [
      'tobaro:init-standalone',
      '--database',
      database,
      '--storage',
      join(dataDir, 'storage'),
    ]);
    const service = await startService({ binary, webRoot: inject('webRoot'), dataDir });
    return {
      baseUrl: service.baseUrl,
      database,
      binary,
      stop: async () => {
        try {
          await service.stop();
        } finally {
          await rm(dataDir, { recursive: true, force: true });
        }
      },
    };
  } catch (err) {
    await rm(dataDir, { recursive: true, force: true });
    throw err;
  }
}
