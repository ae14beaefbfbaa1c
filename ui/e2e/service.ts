import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir } from 'node:fs/promises';
import { createServer } from 'node:net';
import { join, resolve } from 'node:path';

/** A running tobaro-server, stopped by stop(). */
export interface RunningService {
  readonly baseUrl: string;
  stop(): Promise<void>;
}

export interface ServiceOptions {
  readonly binary: string;
  readonly webRoot: string;
  /** Scratch folder for the database and the storage tree. */
  readonly dataDir: string;
  readonly startTimeoutMs?: number;
}

/** Asks the kernel for a free loopback port. */
export function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const address = probe.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      probe.close(() => done(port));
    });
  });
}

function exited(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => child.once('exit', () => done()));
}

/** Terminates the child, escalating to SIGKILL, and waits until it is gone. */
async function terminate(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  const timer = new Promise<'late'>((done) => setTimeout(() => done('late'), 5_000));
  if ((await Promise.race([exited(child).then(() => 'gone' as const), timer])) === 'late') {
    child.kill('SIGKILL');
    await exited(child);
  }
}

/**
 * Starts the service on a free port over a fresh database and waits until
 * /api/health answers 200. On any failure the child is stopped before the
 * error is thrown, with the service's own output in the message.
 */
export async function startService(options: ServiceOptions): Promise<RunningService> {
  const binary = resolve(options.binary);
  const webRoot = resolve(options.webRoot);
  if (!existsSync(binary)) {
    throw new Error(`tobaro-server not found at ${binary} (set TOBARO_SERVER_BIN)`);
  }
  if (!existsSync(join(webRoot, 'index.html'))) {
    throw new Error(`no built interface in ${webRoot}: run npm run build:standalone first`);
  }

  const storage = join(options.dataDir, 'storage');
  await mkdir(storage, { recursive: true });
  const port = await freePort();
  const listen = `127.0.0.1:${port}`;
  const baseUrl = `http://${listen}`;
  const args = [
    'serve',
    '--listen',
    listen,
    '--database',
    join(options.dataDir, 'db.sqlite'),
    '--storage',
    storage,
    '--web-root',
    webRoot,
  ];

  const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  const keep = (chunk: Buffer) => {
    output = (output + chunk.toString('utf8')).slice(-8_000);
  };
  child.stdout?.on('data', keep);
  child.stderr?.on('data', keep);
  let spawnError: Error | undefined;
  child.once('error', (err) => (spawnError = err));
  // Last resort if the test process dies without running its teardown.
  const killOnExit = () => child.kill('SIGKILL');
  process.once('exit', killOnExit);

  const stop = async () => {
    process.removeListener('exit', killOnExit);
    await terminate(child);
  };

  try {
    const deadline = Date.now() + (options.startTimeoutMs ?? 15_000);
    for (;;) {
      if (spawnError) throw spawnError;
      if (child.exitCode !== null || child.signalCode !== null) {
        throw new Error(`tobaro-server exited (${child.exitCode ?? child.signalCode})`);
      }
      try {
        const answer = await fetch(`${baseUrl}/api/health`, { signal: AbortSignal.timeout(1_000) });
        if (answer.status === 200) break;
      } catch {
        // Not listening yet.
      }
      if (Date.now() > deadline)
        throw new Error('tobaro-server did not answer /api/health in time');
      await new Promise((done) => setTimeout(done, 100));
    }
  } catch (err) {
    await stop();
    throw new Error(`${(err as Error).message}\n--- service output ---\n${output}`);
  }
  return { baseUrl, stop };
}
