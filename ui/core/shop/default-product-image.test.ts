import { defaultProductImage, productImage } from './default-product-image';
import { naturePalette } from './nature-palettes';

describe('product pictures', () => {
  it('draws the default picture in the palette of the nature', () => {
    const picture = decodeURIComponent(defaultProductImage(naturePalette('carburant')));
    expect(picture.startsWith('data:image/svg+xml;charset=utf-8,<svg')).toBe(true);
    expect(picture).toContain('#ef4444');
    expect(picture).not.toContain('#a855f7');
  });

  it.each([
    [
      'http://127.0.0.1:8001/storage/produits/a.webp',
      'http://127.0.0.1:8001/storage/produits/a.webp',
    ],
    ['http://127.0.0.1:8001/storage/produits/default.png', 'generated'],
    ['   ', 'generated'],
    [null, 'generated'],
  ])('picture for %j', (path, expected) => {
    expect(productImage(path, () => 'generated')).toBe(expected);
  });
});
