import { categoryOfflineId, productOfflineId, saleOfflineId, TemporaryIds } from './offline-ids';

describe('offline identifiers', () => {
  it('name sales, products and categories by time with a random tail', () => {
    const random = () => 0.123456789;
    const tail = (0.123456789).toString(36).substring(2);
    expect(saleOfflineId(1700000000000, random)).toBe(`off_1700000000000_${tail.slice(0, 6)}`);
    expect(productOfflineId(1700000000000, random)).toBe(
      `off_prod_1700000000000_${tail.slice(0, 6)}`,
    );
    expect(categoryOfflineId(1700000000000, random)).toBe(
      `off_cat_1700000000000_${tail.slice(0, 5)}`,
    );
  });

  it('hands out negative temporary ids that never repeat, even within one millisecond', () => {
    const ids = new TemporaryIds();
    expect(ids.next(1_700_000_123_456)).toBe(-123_456);
    expect(ids.next(1_700_000_123_456)).toBe(-123_457);
    expect(ids.next(1_700_000_123_999)).toBe(-123_999);
    expect(new TemporaryIds().next(1_700_000_000_000)).toBe(-1_000_000_000);
  });
});
