import { naturePalette } from './nature-palettes';

describe('palettes', () => {
  it.each([
    ['quincaillerie', '#f97316'],
    ['vetement', '#a855f7'],
    ['alimentation', '#f59e0b'],
    ['telephonie', '#06b6d4'],
    ['carburant', '#ef4444'],
    ['librairie', '#7f4bfe'],
    ['accessoire', '#8b5cf6'],
    ['default', '#8b5cf6'],
    [null, '#8b5cf6'],
  ])('accentPeek of %s is %s', (slug, colour) => {
    expect(naturePalette(slug).accentPeek).toBe(colour);
  });
});
