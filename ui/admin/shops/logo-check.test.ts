import { LOGO_MAX_BYTES, logoRefusal } from './logo-check';

const tooBig = {
  message: "L'image du logo ne doit pas dépasser 2 Mo.",
  title: 'Fichier Trop Volumineux',
};
const notImage = {
  message: 'Veuillez sélectionner un fichier image valide (PNG, JPG, SVG).',
  title: 'Format Invalide',
};

describe('the logo checks', () => {
  it.each([
    ['a PNG of exactly 2 Mo', 'image/png', 2_097_152, null],
    ['a JPEG of one byte', 'image/jpeg', 1, null],
    ['an SVG', 'image/svg+xml', 4_000, null],
    ['a PNG one byte over 2 Mo', 'image/png', 2_097_153, tooBig],
    ['a PDF', 'application/pdf', 10_000, notImage],
    ['a file of unknown type', '', 10, notImage],
    // The type is judged before the size: a large text file is not an image first.
    ['a large text file', 'text/plain', 5_000_000, notImage],
  ])('%s: %j', (_case, type, size, refusal) => {
    expect(logoRefusal({ type, size })).toEqual(refusal);
  });

  it('holds 2 Mo as 2 097 152 bytes', () => {
    expect(LOGO_MAX_BYTES).toBe(2_097_152);
  });
});
