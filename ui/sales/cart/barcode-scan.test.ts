import type { ProductRecord } from '../../shared/product-record';
import {
  EMPTY_SCAN,
  filterEntries,
  handleBarcodeScan,
  posEntry,
  processScannedBarcode,
  type ScanState,
} from './barcode-scan';

/** Feeds keys at the given times; answers the codes looked up and the last state. */
function feed(
  keys: readonly (readonly [string, number, boolean?])[],
  start: ScanState = EMPTY_SCAN,
) {
  let state = start;
  const codes: string[] = [];
  const prevented: string[] = [];
  for (const [key, time, inTextField = false] of keys) {
    const step = handleBarcodeScan(state, { key, time, inTextField });
    state = step.state;
    if (step.code !== null) codes.push(step.code);
    if (step.preventDefault) prevented.push(key);
  }
  return { codes, prevented, state };
}

const typed = (text: string, start: number, gap: number, inTextField = false) =>
  [...text].map((key, i) => [key, start + i * gap, inTextField] as const);

describe('scan buffer', () => {
  it.each([
    ['fast keys then Enter', [...typed('6001234', 1000, 15), ['Enter', 1110]], ['6001234']],
    [
      'one character then Enter does nothing',
      [
        ['A', 1000],
        ['Enter', 1010],
      ],
      [],
    ],
    [
      'a pause above 120 ms drops what came before',
      [...typed('99', 1000, 10), ...typed('AB12', 1200, 10), ['Enter', 1240]],
      ['AB12'],
    ],
    [
      'Enter after a long pause finds an empty buffer',
      [...typed('AB12', 1000, 10), ['Enter', 1200]],
      [],
    ],
    [
      'typing in a field is not a scan',
      [...typed('savon', 1000, 150, true), ['Enter', 1800, true]],
      [],
    ],
    [
      'in a field a key 60 ms or more after the previous is left out',
      [['X', 1000], ...typed('12', 1010, 70, true), ['Enter', 1160, true]],
      ['X1'],
    ],
    [
      'a started scan continues in a field under 60 ms',
      [['X', 1000], ...typed('123', 1020, 20, true), ['Enter', 1090, true]],
      ['X123'],
    ],
    [
      'function-like keys are not appended',
      [
        ['A', 1000],
        ['Shift', 1010],
        ['B', 1020],
        ['Enter', 1030],
      ],
      ['AB'],
    ],
    ['the code is trimmed', [...typed(' C9 ', 1000, 10), ['Enter', 1040]], ['C9']],
  ] as const)('%s', (_n, keys, expected) => expect(feed(keys).codes).toEqual(expected));

  it('suppresses Enter only when it closes a scan, and never keeps it', () => {
    expect(feed([...typed('AB', 1000, 10), ['Enter', 1030]]).prevented).toEqual(['Enter']);
    const single = feed([
      ['A', 1000],
      ['Enter', 1010],
    ]);
    expect(single.prevented).toEqual([]);
    expect(single.state.barcodeBuffer).toBe('A');
  });
});

describe('scanned code look-up', () => {
  const list: ProductRecord[] = [
    { id: 12, nom: 'Riz parfumé 5 kg', reference: 'RIZ-5', categorie: { nom: 'Épicerie' } },
    { id: 40, nom: 'Lait en poudre', reference: 'LAIT-400', code_barre: '6001234567890' },
    { id: 41, nom: 'riz-5', reference: 'AUTRE' },
  ];
  const entries = list.map(posEntry);

  it.each([
    ['reference in any case', 'riz-5', 12],
    ['barcode', '6001234567890', 40],
    ['name', 'LAIT EN POUDRE', 40],
    ['id as text', '41', 41],
    ['first match in list order', 'RIZ-5', 12],
    ['unknown code', 'XYZ', null],
    ['part of a name is not a match', 'Lait', null],
  ] as const)('%s', (_n, code, id) =>
    expect(processScannedBarcode(entries, code)?.id ?? null).toBe(id),
  );

  it('looks only among the products matching the search', () => {
    const shown = filterEntries(entries, 'LAIT');
    expect(shown.map((e) => e.item.id)).toEqual([40]);
    expect(processScannedBarcode(shown, 'RIZ-5')).toBeNull();
    expect(filterEntries(entries, 'épicerie').map((e) => e.item.id)).toEqual([12]);
    expect(filterEntries(entries, '').length).toBe(3);
  });
});
