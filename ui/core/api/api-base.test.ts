import { LOCAL_API_URL, HOSTED_API_URL } from '../environments/hosted-api';
import { resolveApiBase } from './api-base';

const standalone = { standalone: true, apiUrl: 'https://api.tobaro.app/api' };
const cloud = { standalone: false, apiUrl: 'https://api.example.org/api' };

describe('resolveApiBase', () => {
  it.each([
    [
      'standalone served by the service',
      standalone,
      'http://127.0.0.1:41234/#/login',
      'http://127.0.0.1:41234/api',
    ],
    [
      'standalone from another till',
      standalone,
      'http://192.168.1.20:8001/index.html',
      'http://192.168.1.20:8001/api',
    ],
    ['standalone over https', standalone, 'https://caisse.local/', 'https://caisse.local/api'],
    [
      'standalone inside the desktop host',
      standalone,
      'tobaro://localhost/index.html',
      LOCAL_API_URL,
    ],
    ['standalone from a file', standalone, 'file:///opt/tobaro/index.html', LOCAL_API_URL],
    ['standalone without an address', standalone, undefined, LOCAL_API_URL],
    ['cloud uses its record', cloud, 'http://127.0.0.1:4200/', 'https://api.example.org/api'],
    [
      'cloud drops a trailing slash',
      { standalone: false, apiUrl: 'https://api.example.org/api/' },
      undefined,
      'https://api.example.org/api',
    ],
    [
      'cloud with an empty record',
      { standalone: false, apiUrl: '' },
      'tobaro://localhost/',
      HOSTED_API_URL,
    ],
  ])('%s', (_case, env, page, expected) => {
    expect(resolveApiBase(env, page)).toBe(expected);
  });
});
