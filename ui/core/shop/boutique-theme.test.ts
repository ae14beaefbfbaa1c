import { parseHexColour, shade, themeVariables, THEME_VARIABLES } from './boutique-theme';

describe('theme', () => {
  it.each([
    ['#6b3afd', { r: 107, g: 58, b: 253 }],
    ['#FFF', { r: 255, g: 255, b: 255 }],
    [' #0a0B0c ', { r: 10, g: 11, b: 12 }],
    ['6b3afd', null],
    ['#6b3af', null],
    ['rgb(1,2,3)', null],
    ['', null],
    [null, null],
  ])('reads %j', (text, expected) => {
    expect(parseHexColour(text)).toEqual(expected);
  });

  it.each([
    // 107*0.85=90.95→91, 58*0.85=49.3→49, 253*0.85=215.05→215
    [-15, '#5b31d7'],
    // 107*0.72=77.04, 58*0.72=41.76, 253*0.72=182.16
    [-28, '#4d2ab6'],
    [-42, '#3e2293'],
    [-55, '#301a72'],
    // 107+148*0.35=158.8→159, 58+197*0.35=126.95→127, 253+2*0.35=253.7→254
    [35, '#9f7ffe'],
    [0, '#6b3afd'],
  ])('shade %i%% of the default accent', (percent, expected) => {
    expect(shade(parseHexColour('#6b3afd')!, percent)).toBe(expected);
  });

  it('derives the accent scale and tints, and the secondary soft tint', () => {
    const vars = themeVariables('#6b3afd', '#06b6d4');
    expect(vars).toMatchObject({
      '--tb-accent': '#6b3afd',
      '--tb-accent-500': '#6b3afd',
      '--tb-accent-hover': '#5b31d7',
      '--tb-accent-600': '#5b31d7',
      '--tb-accent-700': '#4d2ab6',
      '--tb-accent-800': '#3e2293',
      '--tb-accent-900': '#301a72',
      '--tb-accent-400': '#9f7ffe',
      '--tb-accent-50': 'rgba(107, 58, 253, 0.08)',
      '--tb-accent-100': 'rgba(107, 58, 253, 0.16)',
      '--tb-accent-200': 'rgba(107, 58, 253, 0.25)',
      '--tb-accent-300': 'rgba(107, 58, 253, 0.4)',
      '--tb-accent-soft': 'rgba(107, 58, 253, 0.12)',
      '--tb-accent-ring': 'rgba(107, 58, 253, 0.3)',
      '--tb-secondary': '#06b6d4',
      '--tb-secondary-soft': 'rgba(6, 182, 212, 0.12)',
    });
    expect(Object.keys(vars).sort()).toEqual([...THEME_VARIABLES].sort());
  });

  it('expands a three-digit accent', () => {
    expect(themeVariables('#f00', '')['--tb-accent-700']).toBe('#b80000');
  });

  it('sets no accent variable for an unreadable accent, and no secondary one for an unreadable secondary', () => {
    expect(themeVariables('rouge', '#10b981')).toEqual({
      '--tb-secondary': '#10b981',
      '--tb-secondary-soft': 'rgba(16, 185, 129, 0.12)',
    });
    expect(
      Object.keys(themeVariables('#6b3afd', 'vert')).some((k) => k.startsWith('--tb-secondary')),
    ).toBe(false);
  });
});
