/// <reference types="node" />
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';

// The core must hold whatever every module builds on, and nothing of the
// modules themselves: each module reaches the core, never the other way.
const FEATURES = [
  'sales',
  'stock',
  'accounting',
  'admin',
  'credits',
  'day',
  'expenses',
  'customers',
  'dashboards',
];

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sources(path);
    return entry.name.endsWith('.ts') ? [path] : [];
  });
}

/** Every relative module a file names: static and dynamic imports, re-exports. */
function importedPaths(text: string): string[] {
  const found: string[] = [];
  for (const m of text.matchAll(/(?:\bfrom\s*|\bimport\s*\(?\s*)['"](\.[^'"]*)['"]/g))
    found.push(m[1]);
  return found;
}

/** The feature folder a file lies in, or null. */
function featureOf(ui: string, path: string): string | null {
  const top = relative(ui, path).split(/[\\/]/)[0];
  return FEATURES.includes(top) ? top : null;
}

describe('layering', () => {
  const ui = resolve(process.cwd());
  const core = join(ui, 'core');

  it('finds the core sources from the interface folder', () => {
    expect(sources(core).length).toBeGreaterThan(50);
  });

  // The sample paths climb out of the interface folder from here, so this file passes its own scan.
  it('reads every kind of import', () => {
    const text = `import { A } from '../../sales/a';\nimport type { B } from "./b";\nexport { C } from '../../stock/c';\nconst d = () => import('../../admin/d');\nimport './side-effect';`;
    expect(importedPaths(text)).toEqual([
      '../../sales/a',
      './b',
      '../../stock/c',
      '../../admin/d',
      './side-effect',
    ]);
  });

  it('keeps the core free of any module', () => {
    const leaks: string[] = [];
    for (const file of sources(core)) {
      for (const spec of importedPaths(readFileSync(file, 'utf8'))) {
        const feature = featureOf(ui, resolve(dirname(file), spec));
        if (feature !== null) leaks.push(`${relative(ui, file)} → ${spec}`);
      }
    }
    expect(leaks).toEqual([]);
  });
});
