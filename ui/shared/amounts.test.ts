import { grouped } from './amounts';

describe('amounts', () => {
  it.each([
    [0, '0'],
    [999, '999'],
    [1000, '1 000'],
    [1234567, '1 234 567'],
    [-4500, '-4 500'],
  ])('groups %s as "%s"', (n, text) => expect(grouped(n)).toBe(text));
});
