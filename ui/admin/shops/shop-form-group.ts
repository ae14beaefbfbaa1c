import { FormBuilder, FormGroup, Validators, type FormControl } from '@angular/forms';

import { SHOP_DEFAULTS, type ShopFormValue } from './shop-form-values';

/** The shop's fields as form controls, one per field the forms send. */
export type ShopControls = { [K in keyof ShopFormValue]: FormControl<ShopFormValue[K]> };

/** The shop's form: name of at least 2 characters and a nature required, e-mail format when given. */
export function shopFormGroup(fb: FormBuilder): FormGroup<ShopControls> {
  const nn = fb.nonNullable;
  return new FormGroup<ShopControls>({
    nom: nn.control(SHOP_DEFAULTS.nom, [Validators.required, Validators.minLength(2)]),
    adresse: nn.control(SHOP_DEFAULTS.adresse),
    telephone: nn.control(SHOP_DEFAULTS.telephone),
    email: nn.control(SHOP_DEFAULTS.email, Validators.email),
    logo: nn.control(SHOP_DEFAULTS.logo),
    nature_id: fb.control<number | string | null>(null, Validators.required) as FormControl<
      number | string | null
    >,
    format_facture: nn.control(SHOP_DEFAULTS.format_facture),
    devise: nn.control(SHOP_DEFAULTS.devise),
    couleur_principale: nn.control(SHOP_DEFAULTS.couleur_principale),
    couleur_secondaire: nn.control(SHOP_DEFAULTS.couleur_secondaire),
    description_facture: nn.control(SHOP_DEFAULTS.description_facture),
    description_bordereau: nn.control(SHOP_DEFAULTS.description_bordereau),
    description_recu: nn.control(SHOP_DEFAULTS.description_recu),
    footer_facture: nn.control(SHOP_DEFAULTS.footer_facture),
    footer_bordereau: nn.control(SHOP_DEFAULTS.footer_bordereau),
    footer_recu: nn.control(SHOP_DEFAULTS.footer_recu),
  });
}
