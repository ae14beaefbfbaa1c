import { imageFile, productForm } from './product-form';

describe('multipart creation of an offline product', () => {
  it('sends the fields with their fallbacks, the offline id and the picture as a file', async () => {
    const form = productForm(
      {
        offline_id: 'off_prod_1_x',
        temp_id: -1,
        boutique_id: 1,
        nom: '',
        reference: 'OFF-00001',
        description: '',
        categorie_id: 41,
        quantite: 3,
        prix_vente: 700,
        prix_achat: 400,
        prix_detail: 700,
        prix_master: 0,
        config: '{"a":1}',
        image_base64: 'data:image/jpeg;base64,/9j/',
        date_achat: '2025-03-14',
      },
      1700000000000,
    );
    expect(form.get('nom')).toBe('Produit');
    expect(form.get('categorie_id')).toBe('41');
    expect(form.get('reference')).toBe('OFF-00001');
    expect(form.has('description')).toBe(false);
    expect(form.get('config')).toBe('{"a":1}');
    expect(form.get('offline_id')).toBe('off_prod_1_x');
    const image = form.get('image') as File;
    expect(image.name).toBe('offline_prod_1700000000000.jpeg');
    expect(new Uint8Array(await image.arrayBuffer())).toEqual(new Uint8Array([0xff, 0xd8, 0xff]));
  });

  it('ignores a data address that is not a picture', () => {
    expect(imageFile('data:text/plain;base64,AAAA', 1)).toBeNull();
    expect(imageFile(null, 1)).toBeNull();
  });
});
