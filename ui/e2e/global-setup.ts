import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { TestProject } from 'vitest/node';

import { startService } from './service';

declare module 'vitest' {
  export interface ProvidedContext {
    baseUrl: string;
    /** Why the service could not start; tests fail with it. */
    serviceError: string;
  }
}

const uiRoot = fileURLToPath(new URL('..', import.meta.url));

export default async function setup(project: TestProject) {
  const dataDir = await mkdtemp(join(tmpdir(), 'tobaro-e2e-'));
  try {
    const service = await startService({
      binary: process.env['TOBARO_SERVER_BIN'] || resolve(uiRoot, '../build/bin/tobaro-server'),
      webRoot: process.env['TOBARO_WEB_DIR'] || resolve(uiRoot, '../build/web'),
      dataDir,
    });
    project.provide('baseUrl', service.baseUrl);
    project.provide('serviceError', '');
    return async () => {
      try {
        await service.stop();
      } finally {
        await rm(dataDir, { recursive: true, force: true });
      }
    };
  } catch (err) {
    await rm(dataDir, { recursive: true, force: true });
    // A throw here would end the run as "no test files found" with no count;
    // handing the reason to the tests makes them fail with it instead.
    project.provide('baseUrl', '');
    project.provide('serviceError', (err as Error).message);
    return undefined;
  }
}
