import type { Router } from '@angular/router';
import type { ToastrService } from 'ngx-toastr';

import type { DataService } from '../../core/data/data.service';

/**
 * Makes a shop the current one, says so, and opens its home screen; the
 * shell then loads the shop's nature.
 */
export function takeControl(
  shop: { readonly id: number | string; readonly nom: string },
  via: { readonly data: DataService; readonly toasts: ToastrService; readonly router: Router },
): void {
  via.data.setBoutique(String(shop.id), shop.nom);
  via.toasts.success(`Direction : ${shop.nom}`, 'Accès Boutique');
  void via.router.navigateByUrl('/accueil');
}
