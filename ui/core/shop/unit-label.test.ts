import { FALLBACK_NATURE, type Nature } from './nature';
import { natureUnits, unitLabel } from './unit-label';

const nature = (slug: string, config?: Nature['config']): Nature => ({
  id: 9,
  name: slug,
  slug,
  config,
});

describe('unitLabel and natureUnits', () => {
  it.each([
    ['no nature', null, 'Unité'],
    ['fuel whatever its label says', nature('carburant', { unit_label: 'Unités' }), 'Litres'],
    ['clothing whatever its label says', nature('vetement', { unit_label: 'Pièces' }), 'Mètres'],
    ['own label', nature('librairie', { unit_label: 'Livres' }), 'Livres'],
    ['no label', nature('quincaillerie', {}), 'Unités'],
    ['no config', nature('accessoire'), 'Unités'],
    ['fallback nature', FALLBACK_NATURE, 'Unités'],
  ])('%s → %s', (_case, n, expected) => {
    expect(unitLabel(n)).toBe(expected);
  });

  it.each([
    [null, ['unité']],
    [nature('alimentation', { units: ['kg', 'sac'] }), ['kg', 'sac']],
    [nature('alimentation', { units: [] }), ['unité']],
  ])('units of %j', (n, expected) => {
    expect(natureUnits(n)).toEqual(expected);
  });
});
