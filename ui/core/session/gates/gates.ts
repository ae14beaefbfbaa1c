import { inject } from '@angular/core';
import { CanActivateFn, CanMatchFn, Router, UrlTree } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { Observable, catchError, map, of } from 'rxjs';

import { topCentre } from '../../feedback/toast-options';
import { NetworkMonitor } from '../../network/network-monitor';
import { NatureLoader } from '../../shop/nature-loader.service';
import { AuthService } from '../auth.service';
import { StorageKeys, localStore } from '../storage-keys';
import { declaredAccess } from './declared-access';
import {
  natureVerdict,
  permissionVerdict,
  sessionRoleVerdict,
  statusVerdict,
  type GateVerdict,
} from './gate-decisions';

/** Turns a verdict into the router's answer, showing the refusal text if any. */
function follow(verdict: GateVerdict): true | false | UrlTree {
  if (verdict.kind === 'pass') return true;
  if (verdict.message) inject(ToastrService).error(verdict.message, 'Erreur', topCentre(3000));
  return verdict.kind === 'stay' ? false : inject(Router).parseUrl(verdict.to);
}

/** Session-and-role gate: a token, the declared roles, and a current shop for administrators. */
export const sessionRoleGate: CanActivateFn = (_route, state) =>
  follow(
    sessionRoleVerdict({
      token: localStore.get(StorageKeys.accessToken),
      role: localStore.get(StorageKeys.userRole),
      shopId: localStore.get(StorageKeys.boutiqueId),
      targetUrl: state.url,
      access: declaredAccess(state),
    }),
  );

/**
 * Permission-and-status gate: the declared permission or roles, then, when
 * online, the account status. A status check that fails lets the user
 * through: the service refuses what it must on its own.
 */
export const permissionStatusGate: CanActivateFn = (_route, state) => {
  const auth = inject(AuthService);
  const verdict = permissionVerdict({
    token: auth.getToken(),
    role: auth.getRole(),
    permissions: auth.getPermissions(),
    access: declaredAccess(state),
  });
  if (verdict.kind !== 'pass') return follow(verdict);
  if (!inject(NetworkMonitor).isOnline()) return true;

  const toasts = inject(ToastrService);
  return auth.checkUserActiveStatus().pipe(
    map((answer) => {
      if (answer && answer.permissions !== undefined && answer.permissions !== null) {
        auth.setPermissions(answer.permissions);
      }
      const status = statusVerdict(answer);
      if (status.kind === 'pass') return true;
      toasts.error(status.message, status.title, topCentre(5000));
      auth.logout();
      return false;
    }),
    catchError((failure: unknown) => {
      console.warn('Vérification du compte impossible :', failure);
      return of(true);
    }),
  );
};

/** Nature gate (the shell): a token, a current shop, and its nature loaded before any screen. */
export const natureGate: CanActivateFn = (): Observable<boolean> | UrlTree | boolean => {
  const shopId = localStore.get(StorageKeys.boutiqueId);
  const verdict = natureVerdict({ token: localStore.get(StorageKeys.accessToken), shopId });
  if (verdict.kind !== 'pass') return follow(verdict) as UrlTree;
  // The loader answers at once when this shop's nature is already in memory.
  return inject(NatureLoader)
    .loadNature(shopId as string)
    .pipe(map(() => true));
};

/** Lets unprefixed addresses into the route table of `slug` when it is the current shop's nature. */
export function natureMatch(slug: string): CanMatchFn {
  return () => inject(NatureLoader).isNatureObservable(slug);
}
