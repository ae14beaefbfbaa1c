import type { ProductRecord } from '../../shared/product-record';

/** Gap after which a started buffer is dropped: a person typed, not a scanner. */
export const SCAN_RESET_MS = 120;
/** Inside a text field only keys closer than this continue a scan. */
export const SCAN_FIELD_GAP_MS = 60;
export const SCAN_MIN_LENGTH = 2;

export interface ScanState {
  readonly barcodeBuffer: string;
  readonly lastKeyTime: number;
}

export const EMPTY_SCAN: ScanState = { barcodeBuffer: '', lastKeyTime: 0 };

export interface ScanKey {
  readonly key: string;
  /** Milliseconds, from a monotonic clock. */
  readonly time: number;
  /** An input, textarea or select has the focus. */
  readonly inTextField: boolean;
}

export interface ScanStep {
  readonly state: ScanState;
  /** The code to look up, when Enter closed a scan. */
  readonly code: string | null;
  readonly preventDefault: boolean;
}

/** Feeds one non-function key to the scan buffer. */
export function handleBarcodeScan(state: ScanState, k: ScanKey): ScanStep {
  const elapsed = k.time - state.lastKeyTime;
  let buffer = state.barcodeBuffer;
  if (elapsed > SCAN_RESET_MS && buffer !== '') buffer = '';
  if (k.key === 'Enter') {
    if (buffer.length >= SCAN_MIN_LENGTH) {
      return {
        state: { barcodeBuffer: '', lastKeyTime: k.time },
        code: buffer.trim(),
        preventDefault: true,
      };
    }
    return {
      state: { barcodeBuffer: buffer, lastKeyTime: k.time },
      code: null,
      preventDefault: false,
    };
  }
  if (k.key.length === 1 && (!k.inTextField || (buffer !== '' && elapsed < SCAN_FIELD_GAP_MS)))
    buffer += k.key;
  return {
    state: { barcodeBuffer: buffer, lastKeyTime: k.time },
    code: null,
    preventDefault: false,
  };
}

/** A product with its searchable text and its scan codes lower-cased once. */
export interface PosEntry {
  readonly item: ProductRecord;
  readonly key: string;
  readonly codes: readonly string[];
  readonly idText: string;
}

export function posEntry(p: ProductRecord): PosEntry {
  const key =
    `${p.nom ?? ''}\u0000${p.reference ?? ''}\u0000${p.categorie?.nom ?? ''}`.toLowerCase();
  const codes = [p.reference, p.code_barre, p.nom]
    .filter((c): c is string => typeof c === 'string' && c !== '')
    .map((c) => c.toLowerCase());
  return { item: p, key, codes, idText: String(p.id) };
}

/** The entries whose name, reference or category holds the lower-cased text. */
export function filterEntries(entries: readonly PosEntry[], text: string): PosEntry[] {
  const needle = text.toLowerCase();
  if (needle === '') return entries.slice();
  return entries.filter((e) => e.key.includes(needle));
}

/** The first product, in list order, whose reference, barcode, name or id equals the code (any case). */
export function processScannedBarcode(
  entries: readonly PosEntry[],
  code: string,
): ProductRecord | null {
  const wanted = code.toLowerCase();
  for (const e of entries) {
    if (e.codes.includes(wanted) || e.idText === code) return e.item;
  }
  return null;
}
