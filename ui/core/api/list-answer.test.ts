import { listOf } from './list-answer';

describe('listOf', () => {
  it.each([
    ['a plain array', [1, 2], [1, 2]],
    ['a page whose data is an array', { data: [3], total: 1 }, [3]],
    ['a page whose data is not an array', { data: { id: 1 } }, []],
    ['an object without data', { message: 'ok' }, []],
    ['null', null, []],
    ['a number', 5, []],
    ['a text', 'oops', []],
  ])('reads %s', (_case, answer, expected) => {
    expect(listOf(answer)).toEqual(expected);
  });
});
