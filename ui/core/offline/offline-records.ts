import { isObject, localDay, numberOf, textOf } from './offline-values';
import type {
  CategoryPayload,
  Json,
  LocalCategory,
  LocalProduct,
  ProductPayload,
} from './offline-types';

/** A creation body made plain: its fields, and its picture as a data address. */
export interface CreationInput {
  readonly fields: Json;
  readonly image: string | null;
}

/** Who and when of one offline creation. */
export interface CreationStamp {
  readonly offlineId: string;
  readonly tempId: number;
  readonly shop: number;
  readonly now: Date;
}

/** The `config` field as a value: parsed when it is JSON text; unreadable gives nothing. */
function configValue(raw: unknown): unknown {
  if (typeof raw === 'string') {
    if (raw.trim() === '') return null;
    try {
      return JSON.parse(raw) as unknown;
    } catch {
      return null;
    }
  }
  return raw === undefined ? null : raw;
}

/** The `config` field as sent: the input's text, else the JSON of its value. */
function configText(raw: unknown, parsed: unknown): string | null {
  if (typeof raw === 'string' && raw.trim() !== '') return raw;
  return parsed === null || parsed === undefined ? null : JSON.stringify(parsed);
}

/**
 * The local record of a product created offline, which the catalogue and the
 * sale screens use at once, and the payload that will create it later.
 * `category` is the local category it names, when the store has one.
 */
export function offlineProduct(
  input: CreationInput,
  stamp: CreationStamp,
  category: Json | null,
): { record: LocalProduct; payload: ProductPayload } {
  const f = input.fields;
  const { tempId, shop } = stamp;
  const iso = stamp.now.toISOString();
  const today = localDay(stamp.now);

  const nom = textOf(f['nom']) ?? 'Produit Hors-Ligne';
  const reference = textOf(f['reference']) ?? `OFF-${String(Math.abs(tempId)).slice(-5)}`;
  const description = textOf(f['description']) ?? '';
  const categorieId = numberOf(f['categorie_id']) ?? textOf(f['categorie_id']) ?? 1;
  const prixVente = numberOf(f['prix_vente']) ?? numberOf(f['prix_detail']) ?? 0;
  const prixAchat = numberOf(f['prix_achat']) ?? 0;
  const prixDetail = numberOf(f['prix_detail']) ?? prixVente;
  const prixMaster = numberOf(f['prix_master']) ?? 0;
  const quantite = numberOf(f['quantite']) ?? 0;
  const config = configValue(f['config']);

  const record: LocalProduct = {
    id: tempId,
    offline_id: stamp.offlineId,
    is_offline: true,
    boutique_id: shop,
    nom,
    reference,
    description,
    categorie_id: categorieId,
    categorie: category ?? {
      id: categorieId,
      nom: textOf(f['categorie_nom']) ?? 'Général',
      boutique_id: shop,
    },
    prix_vente: prixVente,
    prix_achat: prixAchat,
    prix_detail: prixDetail,
    prix_master: prixMaster,
    quantite,
    image: input.image,
    config,
    created_at: iso,
    updated_at: iso,
    stock: {
      id: tempId,
      produit_id: tempId,
      boutique_id: shop,
      quantite,
      prix_vente: prixVente,
      prix_achat: prixAchat,
      date_reapprovisionnement: today,
      description,
    },
  };
  const payload: ProductPayload = {
    offline_id: stamp.offlineId,
    temp_id: tempId,
    boutique_id: shop,
    nom,
    reference,
    description,
    categorie_id: categorieId,
    quantite,
    prix_vente: prixVente,
    prix_achat: prixAchat,
    prix_detail: prixDetail,
    prix_master: prixMaster,
    config: configText(f['config'], config),
    image_base64: input.image,
    date_achat: textOf(f['date_achat']) ?? textOf(f['dateAchat']) ?? today,
  };
  return { record, payload };
}

/** The local record of a category created offline and the payload that will create it. */
export function offlineCategory(
  input: CreationInput,
  stamp: CreationStamp,
): { record: LocalCategory; payload: CategoryPayload } {
  const iso = stamp.now.toISOString();
  const nom = textOf(input.fields['nom']) ?? 'Catégorie Hors-Ligne';
  const description = textOf(input.fields['description']) ?? '';
  return {
    record: {
      id: stamp.tempId,
      offline_id: stamp.offlineId,
      is_offline: true,
      nom,
      description,
      boutique_id: stamp.shop,
      created_at: iso,
      updated_at: iso,
    },
    payload: { nom, description, boutique_id: stamp.shop },
  };
}

/** Whether a field value is a picture file worth keeping. */
function isImageFile(value: unknown): value is Blob {
  return (
    typeof Blob !== 'undefined' &&
    value instanceof Blob &&
    value.size > 0 &&
    value.type.startsWith('image/')
  );
}

function dataAddress(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('Lecture du fichier impossible'));
    reader.readAsDataURL(file);
  });
}

/**
 * A creation body made plain. Multipart bodies give text fields and their
 * picture; plain objects are copied and carry their picture in `image_base64`.
 */
export async function creationInput(body: unknown): Promise<CreationInput> {
  if (typeof FormData !== 'undefined' && body instanceof FormData) {
    const fields: Json = {};
    let image: string | null = null;
    for (const [key, value] of body.entries()) {
      if (typeof value === 'string') fields[key] = value;
      else if (image === null && isImageFile(value)) image = await dataAddress(value);
    }
    return { fields, image };
  }
  const fields: Json = isObject(body) ? { ...body } : {};
  const image =
    typeof fields['image_base64'] === 'string' && fields['image_base64'] !== ''
      ? fields['image_base64']
      : null;
  return { fields, image };
}
