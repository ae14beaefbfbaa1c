import { unitsFromText, unitsToText } from './units-text';

describe('the units text', () => {
  it.each([
    ['a , b,c ', ['a', 'b', 'c']],
    ['unité', ['unité']],
    ['mètre,  pièce , rouleau', ['mètre', 'pièce', 'rouleau']],
    // Blank pieces are no unit.
    ['kg, ,litre,', ['kg', 'litre']],
    ['', []],
    [null, []],
  ])('%j is stored as %j', (text, units) => {
    expect(unitsFromText(text)).toEqual(units);
  });

  it('shows units joined by ", ", and reads back the same names', () => {
    expect(unitsToText(['mètre', 'pièce'])).toBe('mètre, pièce');
    expect(unitsFromText(unitsToText(['mètre', 'pièce']))).toEqual(['mètre', 'pièce']);
    expect(unitsToText(undefined)).toBe('');
  });
});
