import { TestBed } from '@angular/core/testing';
import { firstValueFrom, of } from 'rxjs';

import { ApiEndpoints } from '../core/api/api-endpoints';
import { DataService } from '../core/data/data.service';
import type { SaleRecord } from './cart/sale-record';
import { SalesService } from './sales.service';

describe('SalesService', () => {
  const calls: [string, string][] = [];
  const record = (method: string) => (address: string) => (calls.push([method, address]), of(null));
  const data = {
    getProductList: record('getProductList'),
    sendSaleOrQueue: record('sendSaleOrQueue'),
    getAll: record('getAll'),
    getById: record('getById'),
    add: record('add'),
  };

  beforeEach(() => {
    calls.length = 0;
    TestBed.configureTestingModule({ providers: [{ provide: DataService, useValue: data }] });
  });

  // The offline answer depends on the method the service picks: a plain read or post would neither
  // answer from the local catalogue nor queue the sale.
  it('reads an invoice as one remembered record, at the invoice address', async () => {
    await firstValueFrom(TestBed.inject(SalesService).getInvoice('42'));
    expect(calls).toEqual([['getById', ApiEndpoints.FACTURE]]);
  });

  it('reads the catalogue as a product list and sends a sale or queues it', async () => {
    const sales = TestBed.inject(SalesService);
    expect(await firstValueFrom(sales.getProduits())).toEqual([]);
    expect(await firstValueFrom(sales.recordSale({} as SaleRecord))).toEqual({});
    expect(calls).toEqual([
      ['getProductList', ApiEndpoints.PRODUITS],
      ['sendSaleOrQueue', ApiEndpoints.VENTES],
    ]);
  });
});
