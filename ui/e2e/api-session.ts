/** Service calls made from the test process as a signed-in user, to set the scene. */

/** A user's token with one of their shops chosen. */
export interface ApiSession {
  readonly token: string;
  readonly shopId: number;
}

/** Signs in through /api/login; answers the access token. */
export async function loginToken(
  baseUrl: string,
  email: string,
  password: string,
): Promise<string> {
  const login = await fetch(`${baseUrl}/api/login`, {
    method: 'POST',
    headers: { Accept: 'application/json', 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password }),
  });
  if (!login.ok) throw new Error(`POST /api/login answered ${login.status}: ${await login.text()}`);
  return ((await login.json()) as { access_token: string }).access_token;
}

async function shopIdOf(baseUrl: string, token: string, nom: string): Promise<number> {
  const answer = await fetch(`${baseUrl}/api/boutiques`, {
    headers: { Accept: 'application/json', Authorization: `Bearer ${token}` },
  });
  const body = (await answer.json()) as
    { id: number; nom: string }[] | { data: { id: number; nom: string }[] };
  const shop = (Array.isArray(body) ? body : body.data).find((s) => s.nom === nom);
  if (!shop) throw new Error(`shop ${nom} not listed: ${JSON.stringify(body)}`);
  return shop.id;
}

/** The id of one of a user's shops, by name, read through the service as that user. */
export async function shopIdByName(
  baseUrl: string,
  email: string,
  password: string,
  nom: string,
): Promise<number> {
  return shopIdOf(baseUrl, await loginToken(baseUrl, email, password), nom);
}

/** Signs the user in and chooses their shop named `nom`. */
export async function openApiSession(
  baseUrl: string,
  user: { email: string; password: string; nom: string },
): Promise<ApiSession> {
  const token = await loginToken(baseUrl, user.email, user.password);
  return { token, shopId: await shopIdOf(baseUrl, token, user.nom) };
}

/** The headers of a call made in the session's shop. */
export function authorisedHeaders(session: ApiSession): Record<string, string> {
  return {
    Accept: 'application/json',
    Authorization: `Bearer ${session.token}`,
    'X-Boutique-Id': String(session.shopId),
  };
}

/** Creates a product the way the product form sends it (multipart); answers its id. */
export async function createProduct(
  baseUrl: string,
  session: ApiSession,
  fields: Record<string, string | number>,
): Promise<number> {
  const form = new FormData();
  for (const [k, v] of Object.entries(fields)) form.append(k, String(v));
  const answer = await fetch(`${baseUrl}/api/produits`, {
    method: 'POST',
    headers: authorisedHeaders(session),
    body: form,
  });
  if (answer.status !== 201)
    throw new Error(`POST /api/produits answered ${answer.status}: ${await answer.text()}`);
  return ((await answer.json()) as { id: number }).id;
}

const today = (): string => new Date().toISOString().slice(0, 10);

/** Records a sale of `quantite` units at `prix` with a global discount, as the sale screen sends it. */
export async function recordSale(
  baseUrl: string,
  session: ApiSession,
  product: number,
  sale: {
    prix: number;
    quantite: number;
    remise: number;
    credit?: { avance: number };
    recu?: number;
    /** How a cash-type sale is paid ("wave", "orange_money", "carte"…); cash by default. */
    moyen?: string;
  },
): Promise<number> {
  const gross = sale.prix * sale.quantite;
  const net = gross - sale.remise;
  const credit = sale.credit !== undefined;
  const body = {
    produits: [
      {
        produits: { id: product },
        prix: sale.prix,
        surplus_unitaire: 0,
        remise_unitaire: 0,
        prix_vendu: sale.prix,
        quantite: sale.quantite,
        montant: sale.prix,
      },
    ],
    montant_total: net,
    date: today(),
    remise: sale.remise,
    surplus: 0,
    client_nom: credit ? 'Moussa Diarra' : 'ANONYME',
    client_numero: credit ? '70112233' : '',
    adresse: '',
    type_paiement: credit ? 'credit' : 'contant',
    moyen_paiement: credit ? 'credit' : (sale.moyen ?? 'especes'),
    montant_recu: sale.recu ?? (credit ? sale.credit!.avance : gross),
    monnaie_rendue: credit ? 0 : gross - net,
    montant_avance: credit ? sale.credit!.avance : 0,
    is_proforma: false,
  };
  const answer = await fetch(`${baseUrl}/api/ventes`, {
    method: 'POST',
    headers: { ...authorisedHeaders(session), 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (answer.status !== 201)
    throw new Error(`POST /api/ventes answered ${answer.status}: ${await answer.text()}`);
  return ((await answer.json()) as { venteID: number }).venteID;
}
