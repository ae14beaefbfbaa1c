import { pageButtons, pageCount, pageOf, rowNumber } from './paging';

describe('paging', () => {
  it('pages by ten and numbers rows across pages', () => {
    const items = Array.from({ length: 23 }, (_, i) => i);
    expect([pageCount(0), pageCount(10), pageCount(11), pageCount(23)]).toEqual([1, 1, 2, 3]);
    expect(pageOf(items, 3)).toEqual([20, 21, 22]);
    expect(pageOf(items, 9)).toEqual([20, 21, 22]);
    expect(rowNumber(2, 0)).toBe(11);
  });

  it.each([
    [1, 3, [1, 2, 3]],
    [1, 2000, [1, 2, 3, 0, 2000]],
    [50, 2000, [1, 0, 48, 49, 50, 51, 52, 0, 2000]],
    [2000, 2000, [1, 0, 1998, 1999, 2000]],
    [4, 12, [1, 2, 3, 4, 5, 6, 0, 12]],
  ])('page %s of %s draws buttons %j', (current, total, buttons) =>
    expect(pageButtons(current, total)).toEqual(buttons),
  );
});
