import { initialisationBody } from './initialisation-body';
import { newShopForm } from './shop-form-values';

it("sends the manager's e-mail as the shop's and the shop's phone as the manager's", () => {
  const shop = {
    ...newShopForm([]),
    nom: 'Boutique Kati',
    telephone: '76 00 11 22',
    email: 'ancienne@example.ml',
    nature_id: 2,
  };
  const body = initialisationBody(shop, {
    name: 'Awa Traoré',
    email: 'awa@example.ml',
    password: 'secret1',
  });
  expect(body.boutique).toEqual({ ...shop, email: 'awa@example.ml' });
  expect(body.manager).toEqual({
    name: 'Awa Traoré',
    email: 'awa@example.ml',
    password: 'secret1',
    telephone: '76 00 11 22',
  });
});
