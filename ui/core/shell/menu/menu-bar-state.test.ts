import { MenuBarState } from './menu-bar-state';

describe('title-bar menu state', () => {
  let state: MenuBarState<'a' | 'b'>;

  beforeEach(() => {
    vi.useFakeTimers();
    state = new MenuBarState();
  });

  afterEach(() => vi.useRealTimers());

  it('opens and pins on a click, closes on a second click, moves with the pointer', () => {
    state.toggle('a');
    expect([state.open(), state.pinned()]).toEqual(['a', true]);
    state.toggle('a');
    expect([state.open(), state.pinned()]).toEqual([null, false]);
    state.hover('a');
    expect(state.open()).toBeNull();
    state.toggle('a');
    state.hover('b');
    expect([state.open(), state.pinned()]).toEqual(['b', false]);
    // A click on the menu reached by the pointer pins it rather than closing it.
    state.toggle('b');
    expect([state.open(), state.pinned()]).toEqual(['b', true]);
  });

  it('never closes a pinned menu on its own', () => {
    state.toggle('a');
    state.leave();
    state.hoverLink();
    vi.advanceTimersByTime(1000);
    expect(state.open()).toBe('a');
  });

  it.each([
    ['leaving the bar', (s: MenuBarState<'a' | 'b'>) => s.leave(), 300],
    ['hovering a plain link', (s: MenuBarState<'a' | 'b'>) => s.hoverLink(), 150],
  ])('closes an unpinned menu after %s, unless the pointer comes back', (_case, move, delay) => {
    state.toggle('a');
    state.hover('b');
    move(state);
    vi.advanceTimersByTime(delay - 1);
    state.enter();
    vi.advanceTimersByTime(1000);
    expect(state.open()).toBe('b');

    move(state);
    vi.advanceTimersByTime(delay);
    expect(state.open()).toBeNull();
  });
});
