/** What the settings form holds. */
export interface ProfileFormValue {
  readonly nom: string;
  readonly email: string;
  readonly password: string;
  readonly current_password: string;
}

/** The body of PUT /profil/{id}. */
export interface ProfileBody {
  readonly email: string;
  readonly nom: string;
  readonly password: string;
  readonly current_password?: string;
}

/** The smallest new password of one's own account. */
export const PROFILE_PASSWORD_MIN = 8;

/**
 * The body the settings send: an empty password means "keep it"; a new one
 * travels with the current password, which the service checks first.
 */
export function profileBody(value: ProfileFormValue): ProfileBody {
  const body: ProfileBody = { email: value.email, nom: value.nom, password: value.password };
  return value.password === '' ? body : { ...body, current_password: value.current_password };
}
