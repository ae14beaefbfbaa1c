import type { ProductPayload } from './offline-types';

const DATA_IMAGE = /^data:image\/([a-z0-9.+-]+)?[;,]/i;

/** The picture of a data address as a file, or null when it is not a readable image. */
export function imageFile(dataAddress: string | null, now: number): File | null {
  if (!dataAddress || !dataAddress.startsWith('data:image/')) return null;
  const comma = dataAddress.indexOf(',');
  if (comma < 0) return null;
  const head = dataAddress.slice(0, comma);
  const subtype = DATA_IMAGE.exec(dataAddress)?.[1] ?? 'png';
  const body = dataAddress.slice(comma + 1);
  let bytes: Uint8Array<ArrayBuffer>;
  try {
    if (head.endsWith(';base64')) {
      const binary = atob(body);
      bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    } else {
      bytes = new TextEncoder().encode(decodeURIComponent(body)) as Uint8Array<ArrayBuffer>;
    }
  } catch {
    return null;
  }
  return new File([bytes], `offline_prod_${now}.${subtype}`, { type: `image/${subtype}` });
}

function present(value: unknown): boolean {
  return value !== null && value !== undefined && value !== '';
}

/**
 * The multipart creation of a product made offline. It carries the product's
 * `offline_id` so that the service can recognise a creation it already made
 * when its answer was lost.
 */
export function productForm(payload: ProductPayload, now: number): FormData {
  const form = new FormData();
  form.append('nom', payload.nom || 'Produit');
  form.append('categorie_id', String(payload.categorie_id ?? 1));
  form.append('quantite', String(payload.quantite ?? 0));
  form.append('prix_vente', String(payload.prix_vente ?? 0));
  form.append('prix_achat', String(payload.prix_achat ?? 0));
  form.append('prix_detail', String(payload.prix_detail ?? payload.prix_vente ?? 0));
  form.append('prix_master', String(payload.prix_master ?? 0));
  for (const key of ['reference', 'description', 'date_achat'] as const) {
    if (present(payload[key])) form.append(key, String(payload[key]));
  }
  const config: unknown = payload.config;
  if (present(config))
    form.append('config', typeof config === 'object' ? JSON.stringify(config) : String(config));
  form.append('offline_id', payload.offline_id);
  const image = imageFile(payload.image_base64, now);
  if (image) form.append('image', image, image.name);
  return form;
}
