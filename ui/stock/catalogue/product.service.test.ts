import { TestBed } from '@angular/core/testing';
import { firstValueFrom, of } from 'rxjs';

import { ApiEndpoints } from '../../core/api/api-endpoints';
import { DataService } from '../../core/data/data.service';
import { ProductService } from './product.service';

describe('ProductService', () => {
  const calls: [string, string][] = [];
  const record = (method: string) => (address: string) => (calls.push([method, address]), of([]));
  const data = Object.fromEntries(
    [
      'getAll',
      'getById',
      'getProduct',
      'getProductList',
      'getCategoryList',
      'add',
      'createProductOrQueue',
      'createCategoryOrQueue',
    ].map((method) => [method, record(method)]),
  );

  beforeEach(() => {
    calls.length = 0;
    TestBed.configureTestingModule({ providers: [{ provide: DataService, useValue: data }] });
  });

  // Which lists answer from the local store and which creations are queued offline is the
  // service's choice; everything else reads the remembered answer or goes to the service only.
  it.each([
    [
      'getProduits',
      (p: ProductService) => p.getProduits(),
      'getProductList',
      ApiEndpoints.PRODUITS,
    ],
    [
      'getReappro',
      (p: ProductService) => p.getReappro(),
      'getProductList',
      ApiEndpoints.REAPPROVISIONNEMENT,
    ],
    [
      'getCategories',
      (p: ProductService) => p.getCategories(),
      'getCategoryList',
      ApiEndpoints.CATEGORIES,
    ],
    [
      'editProd',
      (p: ProductService) => p.editProd(7),
      'getProduct',
      `${ApiEndpoints.PRODUITS}/editProd`,
    ],
    [
      'createProduit',
      (p: ProductService) => p.createProduit(new FormData()),
      'createProductOrQueue',
      ApiEndpoints.PRODUITS,
    ],
    [
      'addCategorie',
      (p: ProductService) => p.addCategorie({ nom: 'Riz' }),
      'createCategoryOrQueue',
      ApiEndpoints.CATEGORIES,
    ],
    ['getTrashed', (p: ProductService) => p.getTrashed(), 'getAll', ApiEndpoints.PRODUITS_TRASHED],
    ['getCategorie', (p: ProductService) => p.getCategorie(2), 'getById', ApiEndpoints.CATEGORIES],
    [
      'updateProd',
      (p: ProductService) => p.updateProd(7, new FormData()),
      'add',
      `${ApiEndpoints.PRODUITS}/7`,
    ],
    [
      'postReappro',
      (p: ProductService) => p.postReappro([], 'k1'),
      'add',
      ApiEndpoints.REAPPROVISIONNEMENT,
    ],
  ] as const)('%s', async (_case, call, method, address) => {
    await firstValueFrom(call(TestBed.inject(ProductService)));
    expect(calls).toEqual([[method, address]]);
  });
});
