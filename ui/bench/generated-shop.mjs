// A generated shop of 20 000 products and a small loopback server that serves
// the built interface (npm run build:standalone) and answers its API calls
// from that shop: the benchmarks measure the screens, not the service.
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';

export const COUNT = 20_000;
const webRoot = fileURLToPath(
  new URL(process.env.TOBARO_WEB_DIR || '../../build/web/', import.meta.url),
);
const words = [
  'Ciment',
  'Tuyau',
  'Savon',
  'Huile',
  'Riz',
  'Câble',
  'Peinture',
  'Vis',
  'Clou',
  'Sucre',
  'Lait',
  'Ampoule',
];
const categories = ['Général', 'Plomberie', 'Électricité', 'Épicerie', 'Droguerie'].map(
  (nom, i) => ({ id: i + 1, nom }),
);
export const products = Array.from({ length: COUNT }, (_, i) => {
  const categorie = categories[i % categories.length];
  const q = ((i * 7) % 40) - 3;
  const price = 100 * ((i % 97) + 1);
  return {
    id: i + 1,
    boutique_id: 1,
    nom: `${words[i % words.length]} modèle ${i}`,
    reference: `REF-${String(i).padStart(6, '0')}`,
    description: '',
    categorie_id: categorie.id,
    categorie,
    prix_vente: price,
    prix_achat: Math.round(price * 0.7),
    prix_detail: price,
    prix_master: 0,
    quantite: q,
    image: null,
    stock: {
      id: i + 1,
      produit_id: i + 1,
      boutique_id: 1,
      quantite: q,
      prix_vente: price,
      prix_achat: Math.round(price * 0.7),
    },
  };
});
const catalogue = JSON.stringify(products);

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.woff2': 'font/woff2',
  '.ico': 'image/x-icon',
};
function api(path) {
  if (path === '/api/produits') return catalogue;
  if (path === '/api/categories') return JSON.stringify(categories);
  if (path.includes('check-status'))
    return JSON.stringify({ is_active: true, boutique_active: true });
  if (path === '/api/boutiques/1')
    return JSON.stringify({
      id: 1,
      nom: 'Banc d’essai',
      nature: { id: 1, slug: 'default', name: 'Commerce général', config: {} },
    });
  if (path === '/api/stocks/valuation')
    return JSON.stringify({
      total_quantite_physique: 0,
      total_articles_distincts: COUNT,
      total_valeur_vente: 0,
      articles_en_rupture: 0,
      articles_stock_faible: 0,
    });
  return '[]';
}

/**
 * Starts the server on a free loopback port; answers its address and close().
 * `answers` adds API answers by path (JSON text), for a benchmark's own data.
 */
export async function serveGeneratedShop(answers = {}) {
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://x').pathname;
    if (path.startsWith('/api/')) {
      response.writeHead(200, { 'Content-Type': 'application/json' });
      response.end(answers[path] ?? api(path));
      return;
    }
    const file = normalize(join(webRoot, path === '/' ? 'index.html' : path));
    try {
      const body = await readFile(file.startsWith(webRoot) ? file : join(webRoot, 'index.html'));
      response.writeHead(200, {
        'Content-Type': types[extname(file)] ?? 'application/octet-stream',
      });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  return { baseUrl: `http://127.0.0.1:${port}`, close: () => server.close() };
}

/** Stores a signed-in owner with the generated shop chosen, before any page of `context` starts. */
export function signInToGeneratedShop(context) {
  return context.addInitScript(() => {
    const session = {
      access_token: 'banc',
      user_id: '1',
      user_role: 'admin',
      user_permissions: '{}',
      boutique_id: '1',
      boutique_nom: 'Banc',
    };
    for (const [k, v] of Object.entries(session)) localStorage.setItem(k, v);
  });
}
