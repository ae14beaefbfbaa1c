import { environment as cloud } from './environment';
import { environment as standalone } from './environment.standalone';

describe('environment record', () => {
  it.each([
    ['cloud', cloud, false],
    ['standalone', standalone, true],
  ])(
    '%s edition carries standalone=%s and a hosted https API base ending in /api',
    (_name, env, isStandalone) => {
      expect(env.standalone).toBe(isStandalone);
      expect(env.apiUrl).toMatch(/^https:\/\/[^/]+(\/.*)?\/api$/);
    },
  );

  it('both editions name the same hosted API base', () => {
    expect(standalone.apiUrl).toBe(cloud.apiUrl);
  });
});
