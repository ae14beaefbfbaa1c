/** A failed request as the reporter sees it. */
export interface FailureFacts {
  /** HTTP status; 0 when no answer came. */
  readonly status: number;
  /** The answer's body, whatever its shape. */
  readonly body: unknown;
  /** Set when the request failed on the client side with an error event. */
  readonly clientEventMessage?: string;
}

/** A non-empty text field of the body, or undefined. */
export function bodyText(body: unknown, field: string): string | undefined {
  if (body === null || typeof body !== 'object') return undefined;
  const value = (body as Record<string, unknown>)[field];
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** Every message of a validation `errors` object, in field order. */
function validationMessages(body: unknown): string[] {
  if (body === null || typeof body !== 'object') return [];
  const errors = (body as Record<string, unknown>)['errors'];
  if (errors === null || typeof errors !== 'object') return [];
  const messages: string[] = [];
  for (const value of Object.values(errors as Record<string, unknown>)) {
    const list = Array.isArray(value) ? value : [value];
    for (const item of list) {
      if (typeof item === 'string' && item !== '') messages.push(item);
    }
  }
  return messages;
}

/** The French text of the error toast for a failed request. */
export function failureMessage(facts: FailureFacts): string {
  if (facts.clientEventMessage !== undefined) return `Erreur: ${facts.clientEventMessage}`;
  const { status, body } = facts;
  switch (status) {
    case 0:
      return 'Impossible de contacter le serveur. Veuillez vérifier votre connexion Internet.';
    case 400:
      return (
        bodyText(body, 'error') ?? 'Requête incorrecte. Veuillez vérifier les données soumises.'
      );
    case 401:
      return (
        bodyText(body, 'error') ?? 'Session expirée ou non autorisée. Veuillez vous reconnecter.'
      );
    case 403:
      return (
        bodyText(body, 'error') ??
        bodyText(body, 'message') ??
        "Interdit. Vous n'avez pas la permission d'accéder à cette ressource."
      );
    case 404:
      return bodyText(body, 'error') ?? "Ressource non trouvée. Veuillez vérifier l'URL.";
    case 422: {
      const lead =
        bodyText(body, 'message') ??
        'Erreur de validation. Veuillez vérifier les données soumises.';
      const details = validationMessages(body);
      return details.length > 0 ? `${lead}: ${details.join(', ')}` : lead;
    }
    case 500:
      // Never show what a crashed handler may have put in its body.
      return 'Erreur interne du serveur. Veuillez réessayer plus tard.';
    default:
      return bodyText(body, 'message') ?? 'Une erreur inattendue est survenue.';
  }
}

/**
 * The success toast's text for an answer, or null when none is due: only
 * writes (or a 201) whose body carries a message, and never the status checks
 * that every screen change makes.
 */
export function successMessage(
  method: string,
  address: string,
  status: number,
  body: unknown,
): string | null {
  const isWriteAnswer = status === 201 || (status === 200 && method.toUpperCase() !== 'GET');
  if (!isWriteAnswer || address.includes('check-status')) return null;
  return bodyText(body, 'message') ?? null;
}
