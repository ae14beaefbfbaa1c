import {
  creationForm,
  editedId,
  formFigures,
  updateForm,
  wholesaleAboveRetail,
  type ProductFormValue,
} from './product-form-values';

describe('product form', () => {
  it.each([
    [0, 1000, 1500, 1000, 500],
    ['', '', 1500, 0, 1500],
    [3, 200, 250, 600, 150],
  ])('quantity %j, cost %j, price %j', (q, achat, vente, total, marge) =>
    expect(formFigures(q, achat, vente)).toEqual({ totalInvesti: total, margePrevue: marge }),
  );

  it.each([
    [3000, 2500, true],
    [3000, 0, false],
    [2500, 2500, false],
  ])('wholesale %s over retail %s warns: %s', (master, detail, warns) =>
    expect(wholesaleAboveRetail(master, detail)).toBe(warns),
  );

  const value: ProductFormValue = {
    nom: 'Fer à béton',
    categorie_id: 2,
    reference: '  ',
    description: '',
    quantite: 4,
    prix_achat: 1000,
    prix_vente: 1500,
    prix_detail: 1500,
    prix_master: 1400,
    date_achat: '2025-01-02',
  };

  it('names the acquisition date after whether a picture goes with it', () => {
    const without = creationForm(value, null);
    expect([without.get('dateAchat'), without.has('date_achat'), without.get('reference')]).toEqual(
      ['2025-01-02', false, ''],
    );
    expect([without.get('montantPaye'), without.get('montantEstime')]).toEqual(['4000', '2000']);
    const picture = new File(['x'], 'p.png', { type: 'image/png' });
    const withPicture = creationForm(value, picture);
    expect([
      withPicture.get('date_achat'),
      withPicture.has('dateAchat'),
      (withPicture.get('image') as File).name,
    ]).toEqual(['2025-01-02', false, 'p.png']);
  });

  it('sends locked prices unchanged and leaves retail and wholesale empty', () => {
    const locked = updateForm(value, null, true, null);
    expect([
      locked.get('prix_vente'),
      locked.get('prix_achat'),
      locked.get('prix_detail'),
      locked.get('prix_master'),
    ]).toEqual(['1500', '1000', '', '']);
    expect(locked.has('image') || locked.has('date_achat') || locked.has('dateAchat')).toBe(false);
    expect(updateForm(value, null, false, null).get('prix_master')).toBe('1400');
  });

  it.each([
    ['12', 12],
    ['0', null],
    ['new', null],
    [undefined, null],
  ])('segment %j edits %s', (segment, id) => expect(editedId(segment)).toBe(id));
});
