import { spawn } from 'node:child_process';

/** Runs one tobaro-server subcommand; resolves its standard output, rejects with its French error. */
export function runCli(binary: string, args: readonly string[], input?: string): Promise<string> {
  return new Promise((done, fail) => {
    const child = spawn(binary, [...args], { stdio: ['pipe', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    child.stdout.on('data', (chunk: Buffer) => (out += chunk.toString('utf8')));
    child.stderr.on('data', (chunk: Buffer) => (err += chunk.toString('utf8')));
    child.once('error', fail);
    child.once('exit', (code) => {
      if (code === 0) done(out.trim());
      else fail(new Error(`tobaro-server ${args[0]} exited ${code}: ${err.trim() || out.trim()}`));
    });
    child.stdin.end(input ?? '');
  });
}

/** Adds a shop to the account of an owner; answers its id. */
export async function createShop(
  binary: string,
  database: string,
  shop: { ownerEmail: string; nom: string; nature: string },
): Promise<number> {
  const out = await runCli(binary, [
    'create-shop',
    '--database',
    database,
    '--owner-email',
    shop.ownerEmail,
    '--nom',
    shop.nom,
    '--nature',
    shop.nature,
  ]);
  return Number(out.split(/\s+/).pop());
}

/** Adds a user to a shop (password on standard input); answers its id. */
export async function createUser(
  binary: string,
  database: string,
  user: {
    name: string;
    email: string;
    password: string;
    role: string;
    boutiqueId: number;
    permissions?: string[];
  },
): Promise<number> {
  const args = [
    'create-user',
    '--database',
    database,
    '--name',
    user.name,
    '--email',
    user.email,
    '--role',
    user.role,
    '--boutique-id',
    String(user.boutiqueId),
  ];
  for (const permission of user.permissions ?? []) args.push('--permission', permission);
  const out = await runCli(binary, args, `${user.password}\n`);
  return Number(out.split(/\s+/).pop());
}
