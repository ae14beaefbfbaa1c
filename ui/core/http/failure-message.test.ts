import { failureMessage, successMessage } from './failure-message';

describe('failureMessage', () => {
  const full = { error: 'E', message: 'M' };
  it.each([
    [
      'client-side error event',
      { status: 0, body: null, clientEventMessage: 'Failed to fetch' },
      'Erreur: Failed to fetch',
    ],
    [
      'no answer',
      { status: 0, body: null },
      'Impossible de contacter le serveur. Veuillez vérifier votre connexion Internet.',
    ],
    ['400 with error', { status: 400, body: full }, 'E'],
    [
      '400 bare',
      { status: 400, body: null },
      'Requête incorrecte. Veuillez vérifier les données soumises.',
    ],
    [
      '400 ignores message',
      { status: 400, body: { message: 'M' } },
      'Requête incorrecte. Veuillez vérifier les données soumises.',
    ],
    ['401 with error', { status: 401, body: full }, 'E'],
    [
      '401 bare',
      { status: 401, body: '' },
      'Session expirée ou non autorisée. Veuillez vous reconnecter.',
    ],
    ['403 with error', { status: 403, body: full }, 'E'],
    ['403 with message only', { status: 403, body: { message: 'M' } }, 'M'],
    [
      '403 bare',
      { status: 403, body: {} },
      "Interdit. Vous n'avez pas la permission d'accéder à cette ressource.",
    ],
    ['404 with error', { status: 404, body: full }, 'E'],
    [
      '404 bare',
      { status: 404, body: { error: '' } },
      "Ressource non trouvée. Veuillez vérifier l'URL.",
    ],
    [
      '422 bare',
      { status: 422, body: null },
      'Erreur de validation. Veuillez vérifier les données soumises.',
    ],
    [
      '422 message only',
      { status: 422, body: { message: 'Données invalides' } },
      'Données invalides',
    ],
    [
      '422 joins every field message in order',
      {
        status: 422,
        body: { message: 'M', errors: { nom: ['A', 'B'], email: ['C'] } },
      },
      'M: A, B, C',
    ],
    [
      '422 errors without message',
      { status: 422, body: { errors: { nom: 'A' } } },
      'Erreur de validation. Veuillez vérifier les données soumises.: A',
    ],
    [
      '500 ignores the body',
      { status: 500, body: { message: 'SQLSTATE[23000]', error: 'trace' } },
      'Erreur interne du serveur. Veuillez réessayer plus tard.',
    ],
    ['409 with message', { status: 409, body: full }, 'M'],
    [
      '429 with message',
      { status: 429, body: { message: 'Trop de tentatives.' } },
      'Trop de tentatives.',
    ],
    [
      '503 bare',
      { status: 503, body: 'Service Unavailable' },
      'Une erreur inattendue est survenue.',
    ],
  ])('%s', (_case, facts, expected) => {
    expect(failureMessage(facts)).toBe(expected);
  });
});

describe('successMessage', () => {
  const api = 'http://127.0.0.1:8001/api';
  it.each([
    [
      'DELETE 200 with message',
      'DELETE',
      `${api}/clients/3`,
      200,
      { message: 'Client supprimé avec succès' },
      'Client supprimé avec succès',
    ],
    [
      'POST 201 with message',
      'POST',
      `${api}/natures`,
      201,
      { message: 'Nature créée avec succès' },
      'Nature créée avec succès',
    ],
    [
      'PUT 200 with message',
      'PUT',
      `${api}/user/4`,
      200,
      { message: 'Compte et permissions mis à jour' },
      'Compte et permissions mis à jour',
    ],
    [
      'GET 200 with message',
      'GET',
      `${api}/annulevente/3`,
      200,
      { message: 'Vente annulée avec succès' },
      null,
    ],
    ['GET 201 with message', 'GET', `${api}/x`, 201, { message: 'Créé' }, 'Créé'],
    ['check-status never', 'POST', `${api}/boutique/check-status`, 200, { message: 'OK' }, null],
    ['check-status 201 never', 'GET', `${api}/user/check-status`, 201, { message: 'OK' }, null],
    ['POST 200 without message', 'POST', `${api}/login`, 200, { access_token: 't' }, null],
    ['POST 200 empty message', 'POST', `${api}/ventes`, 200, { message: '' }, null],
    ['POST 204', 'POST', `${api}/logout`, 204, null, null],
    [
      'PATCH 202 with message',
      'PATCH',
      `${api}/anneeVente/1/toggle-status`,
      202,
      { message: 'Statut mis à jour' },
      null,
    ],
  ])('%s', (_case, method, address, status, body, expected) => {
    expect(successMessage(method, address, status, body)).toBe(expected);
  });
});
