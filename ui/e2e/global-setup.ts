import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { TestProject } from 'vitest/node';

declare module 'vitest' {
  export interface ProvidedContext {
    /** The tobaro-server executable every test file starts its own copy of. */
    serverBinary: string;
    /** The built interface the service serves. */
    webRoot: string;
    /** Why no service can be started; tests fail with it. */
    serviceError: string;
  }
}

const uiRoot = fileURLToPath(new URL('..', import.meta.url));

/**
 * Finds the service and the built interface once. Each test file then starts
 * its own service on a fresh database, so files never share state.
 */
export default function setup(project: TestProject): void {
  const serverBinary = resolve(
    process.env['TOBARO_SERVER_BIN'] || resolve(uiRoot, '../build/bin/tobaro-server'),
  );
  const webRoot = resolve(process.env['TOBARO_WEB_DIR'] || resolve(uiRoot, '../build/web'));
  let serviceError = '';
  if (!existsSync(serverBinary)) {
    serviceError = `tobaro-server not found at ${serverBinary} (set TOBARO_SERVER_BIN)`;
  } else if (!existsSync(join(webRoot, 'index.html'))) {
    serviceError = `no built interface in ${webRoot}: run npm run build:standalone first`;
  }
  // A throw here would end the run as "no test files found" with no count;
  // handing the reason to the tests makes them fail with it instead.
  project.provide('serverBinary', serverBinary);
  project.provide('webRoot', webRoot);
  project.provide('serviceError', serviceError);
}
