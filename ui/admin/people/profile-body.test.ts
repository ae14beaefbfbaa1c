import { profileBody } from './profile-body';

describe('profileBody', () => {
  it.each([
    // An empty password means "keep it": sent as "", and no current password goes with it.
    ['no new password', '', 'ignored', { email: 'awa@example.ml', nom: 'Awa', password: '' }],
    [
      'a new password, with the current one',
      'Nouveau-2026',
      'Ancien-2025',
      {
        email: 'awa@example.ml',
        nom: 'Awa',
        password: 'Nouveau-2026',
        current_password: 'Ancien-2025',
      },
    ],
  ])('%s', (_case, password, current, expected) => {
    expect(
      profileBody({ nom: 'Awa', email: 'awa@example.ml', password, current_password: current }),
    ).toEqual(expected);
  });
});
