import { csvFile, csvLine, csvNumber, csvText } from './csv-writer';
import {
  checkImportFile,
  EMPTY_FILE,
  importTemplate,
  looksLikeCsv,
  WRONG_HEADER,
} from './import-file';
import { stockExport } from './stock-export';
import type { ProductRecord } from '../../shared/product-record';

describe('CSV writer', () => {
  it.each([
    ['plain text', 'Riz 25 kg', '"Riz 25 kg"'],
    ['inner quotes doubled', 'Écran 12" LED', '"Écran 12"" LED"'],
    ['separator kept inside quotes', 'Sel; iodé', '"Sel; iodé"'],
    ['line break kept inside quotes', 'ligne\r\nsuite', '"ligne\r\nsuite"'],
    ['formula =', '=HYPERLINK("http://x")', '"\'=HYPERLINK(""http://x"")"'],
    ['formula +', '+221 77 000 00 00', '"\'+221 77 000 00 00"'],
    ['formula -', '-Promo', '"\'-Promo"'],
    ['formula @', '@SOMME(A1)', '"\'@SOMME(A1)"'],
    ['tab start', '\tcmd', '"\'\tcmd"'],
    ['apostrophe alone untouched', "'quote", '"\'quote"'],
    ['empty', '', '""'],
    ['absent', null, '""'],
  ])('text cell: %s', (_name, value, written) => {
    expect(csvText(value)).toBe(written);
  });

  it.each([
    [1500, '1500'],
    [-2, '-2'],
    [2.5, '2.5'],
    [0.125, '0.125'],
    [1 / 3, '0.333'],
    [-0, '0'],
    [1e-9, '0'],
    [12_000_000_000, '12000000000'],
    [Number.NaN, '0'],
    [Number.POSITIVE_INFINITY, '0'],
  ])(
    'number cell %s is written %s, never grouped, quoted or in exponent form',
    (value, written) => {
      expect(csvNumber(value)).toBe(written);
    },
  );

  it('a line mixes quoted texts and plain numbers; the file has a BOM and CR LF between lines', () => {
    expect(csvLine(['Riz', -3, 2.5, null])).toBe('"Riz";-3;2.5;""');
    const file = csvFile(['a', 'b', 'c']);
    expect(file).toBe('\uFEFFa\r\nb\r\nc');
    expect(file.split('\r\n')).toHaveLength(3);
    expect(file.replace(/\r\n/g, '')).not.toMatch(/[\r\n]/);
  });
});

function product(id: number, quantite: number, extra: Partial<ProductRecord> = {}): ProductRecord {
  return {
    id,
    nom: `Produit ${id}`,
    reference: `REF-${id}`,
    categorie: { nom: 'Outillage' },
    stock: { quantite, prix_achat: 1000, prix_vente: 1500 },
    ...extra,
  };
}

describe('stock export', () => {
  const products = [
    product(1, 6),
    product(2, 1),
    product(3, 0),
    product(4, -2),
    product(5, 5),
    product(42, 3, { reference: '', nom: 'Clou "tête plate"', categorie: null }),
  ];

  it('keeps only the products above 0 for the in-stock file, in the catalogue order', () => {
    const out = stockExport(products, 'Mètres', 'en_stock', '2026-12-15');
    if (out.kind !== 'file') throw new Error(out.kind);
    expect(out.fileName).toBe('inventaire_stock_en_stock_2026-12-15.csv');
    expect(out.count).toBe(4);
    const lines = out.text.slice(1).split('\r\n');
    expect(lines[0]).toBe(
      '"Référence";"Désignation";"Catégorie";"Stock Actuel (Mètres)";"Prix Achat (FCFA)";' +
        '"Prix Vente (FCFA)";"Valeur Stock Achat (FCFA)";"Valeur Stock Vente (FCFA)";' +
        '"Marge Potentielle (FCFA)";"Statut Stock"',
    );
    expect(lines.slice(1).map((l) => l.split(';')[0])).toEqual([
      '"REF-1"',
      '"REF-2"',
      '"REF-5"',
      '"#PROD-42"',
    ]);
  });

  it('writes states, values and fallbacks in the full file', () => {
    const out = stockExport(products, '', 'catalogue_complet', '2026-12-15');
    if (out.kind !== 'file') throw new Error(out.kind);
    expect(out.fileName).toBe('inventaire_stock_catalogue_complet_2026-12-15.csv');
    const lines = out.text.slice(1).split('\r\n');
    expect(lines[0]).toContain('"Stock Actuel (Unités)"');
    expect(lines.slice(1).map((l) => l.split(';').at(-1))).toEqual([
      '"En stock"',
      '"Faible"',
      '"Rupture"',
      '"Rupture"',
      '"Faible"',
      '"Faible"',
    ]);
    // A stock below zero: plain negative numbers, no apostrophe.
    expect(lines[4]).toBe(
      '"REF-4";"Produit 4";"Outillage";-2;1000;1500;-2000;-3000;-1000;"Rupture"',
    );
    expect(lines[6]).toBe(
      '"#PROD-42";"Clou ""tête plate""";"Général";3;1000;1500;3000;4500;1500;"Faible"',
    );
  });

  it('says why nothing was written', () => {
    expect(stockExport([], 'Unités', 'catalogue_complet', '2026-12-15').kind).toBe('no-product');
    expect(stockExport([product(3, 0)], 'Unités', 'en_stock', '2026-12-15').kind).toBe(
      'nothing-in-stock',
    );
  });
});

describe('import file check', () => {
  const header = 'nom;reference;prix_achat;prix_vente;prix_master;quantite;description';

  it.each([
    [
      'BOM, capitals and spaces',
      `\uFEFF NOM ; Reference;prix_achat;PRIX_VENTE;prix_master;quantite;description\r\n`,
      true,
    ],
    ['an eighth column', `${header};stock\n`, false],
    [
      'two columns swapped',
      'nom;reference;prix_vente;prix_achat;prix_master;quantite;description',
      false,
    ],
    ['comma separated', header.replace(/;/g, ','), false],
  ])('header with %s', (_name, text, valid) => {
    const check = checkImportFile(text);
    expect(check.valid).toBe(valid);
    if (!check.valid) expect(check.message).toBe(WRONG_HEADER);
  });

  it('counts every data line and previews the first three with six cells or more', () => {
    const check = checkImportFile(
      [header, 'A;;1;2;0;3;', 'court;1;2;3;4', 'B;R-B;1;2;0;;', '', 'C;;;;;', 'D;;1;2;0;9;'].join(
        '\r\n',
      ),
    );
    expect(check).toEqual({
      valid: true,
      count: 5,
      preview: [
        { nom: 'A', reference: '—', prixAchat: '1', prixVente: '2', quantite: '3' },
        { nom: 'B', reference: 'R-B', prixAchat: '1', prixVente: '2', quantite: '0' },
        { nom: 'C', reference: '—', prixAchat: '0', prixVente: '0', quantite: '0' },
      ],
    });
    expect(checkImportFile(`${header}\r\n`)).toEqual({ valid: true, count: 0, preview: [] });
    expect(checkImportFile('\r\n  \n')).toEqual({ valid: false, message: EMPTY_FILE });
  });

  it('the template passes its own check and takes CSV files by name or type', () => {
    const template = importTemplate();
    expect(template.startsWith('\uFEFF' + header + '\r\n')).toBe(true);
    expect(checkImportFile(template)).toMatchObject({ valid: true, count: 3 });
    expect(looksLikeCsv({ name: 'STOCK.CSV', type: '' })).toBe(true);
    expect(looksLikeCsv({ name: 'export', type: 'text/plain' })).toBe(true);
    expect(looksLikeCsv({ name: 'photo.png', type: 'image/png' })).toBe(false);
  });
});
