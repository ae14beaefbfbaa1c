/** The largest logo accepted, in bytes (2 Mo). */
export const LOGO_MAX_BYTES = 2_097_152;

/** Why a logo file is refused: a warning and its title. */
export interface LogoRefusal {
  readonly message: string;
  readonly title: string;
}

/** Null when the file may become the logo; otherwise the warning to show. */
export function logoRefusal(file: {
  readonly type: string;
  readonly size: number;
}): LogoRefusal | null {
  if (!file.type.startsWith('image/')) {
    return {
      message: 'Veuillez sélectionner un fichier image valide (PNG, JPG, SVG).',
      title: 'Format Invalide',
    };
  }
  if (file.size > LOGO_MAX_BYTES) {
    return {
      message: "L'image du logo ne doit pas dépasser 2 Mo.",
      title: 'Fichier Trop Volumineux',
    };
  }
  return null;
}
