import { BYTE_ORDER_MARK, csvFile } from './csv-writer';

export const IMPORT_COLUMNS = [
  'nom',
  'reference',
  'prix_achat',
  'prix_vente',
  'prix_master',
  'quantite',
  'description',
] as const;

export const IMPORT_HEADER = IMPORT_COLUMNS.join(';');
export const TEMPLATE_FILE_NAME = 'modele_import_produits_tobaro.csv';

/** The template the user fills: the header and three sample rows. */
export function importTemplate(): string {
  return csvFile([
    IMPORT_HEADER,
    'Marteau de menuisier 300g;REF-MART-01;3500;5000;4500;25;Manche en bois ergonomique',
    'Jeu de tournevis 6 pièces;REF-TOUR-02;4000;6500;6000;15;Tournevis isolés électricien',
    'Mètre ruban 5m professionnel;REF-METR-03;1500;2500;2200;40;Boîtier résistant aux chocs',
  ]);
}

/** Whether the chosen file may be a CSV: by its name, else by its type. */
export function looksLikeCsv(file: { readonly name: string; readonly type: string }): boolean {
  return file.name.toLowerCase().endsWith('.csv') || /csv|text/.test(file.type);
}

export interface PreviewRow {
  readonly nom: string;
  readonly reference: string;
  readonly prixAchat: string;
  readonly prixVente: string;
  readonly quantite: string;
}

export type ImportCheck =
  | { readonly valid: true; readonly count: number; readonly preview: readonly PreviewRow[] }
  | { readonly valid: false; readonly message: string };

export const EMPTY_FILE = 'Le fichier sélectionné est vide.';
export const WRONG_HEADER = `En-têtes incorrects. Format attendu : ${IMPORT_HEADER}`;

/**
 * The screen's check of a chosen file before any call: not empty, and the
 * header exactly the seven columns (trimmed, any case, a leading byte-order
 * mark allowed). The preview shows the first three data lines that have at
 * least six cells.
 */
export function checkImportFile(text: string): ImportCheck {
  const lines = text.split(/\r?\n/).filter((l) => l.trim() !== '');
  if (lines.length === 0) return { valid: false, message: EMPTY_FILE };
  const header = lines[0].replace(new RegExp(`^${BYTE_ORDER_MARK}`), '').trim();
  const cells = header.split(';').map((c) => c.trim().toLowerCase());
  const valid =
    cells.length === IMPORT_COLUMNS.length && cells.every((c, i) => c === IMPORT_COLUMNS[i]);
  if (!valid) return { valid: false, message: WRONG_HEADER };
  const data = lines.slice(1);
  const preview: PreviewRow[] = [];
  for (const line of data) {
    if (preview.length === 3) break;
    const c = line.split(';').map((x) => x.trim());
    if (c.length < 6) continue;
    preview.push({
      nom: c[0] || '—',
      reference: c[1] || '—',
      prixAchat: c[2] || '0',
      prixVente: c[3] || '0',
      quantite: c[5] || '0',
    });
  }
  return { valid: true, count: data.length, preview };
}
