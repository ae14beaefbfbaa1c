import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Router } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { BehaviorSubject, Observable, distinctUntilChanged, firstValueFrom, timeout } from 'rxjs';

import { ApiEndpoints } from '../api/api-endpoints';
import { DataService } from '../data/data.service';
import { BusyService } from '../feedback/busy.service';
import { topCentre } from '../feedback/toast-options';
import { bodyText } from '../http/failure-message';
import { quietFailures } from '../http/report-context';
import {
  hasPermission,
  hasRole,
  isPlainObject,
  parsePermissions,
  type PermissionKey,
  type Permissions,
} from './roles';
import { StorageKeys, localStore } from './storage-keys';

/** What the service answers to a login (the fields read). */
export interface LoginAnswer {
  readonly access_token?: string;
  readonly user?: {
    readonly id?: number | string;
    readonly role?: string;
    readonly permissions?: unknown;
  };
  readonly permissions?: unknown;
  readonly boutique_id?: number | string | null;
}

/** What the account status check answers. */
export interface AccountStatus {
  readonly is_active?: boolean;
  readonly boutique_active?: boolean;
  readonly permissions?: unknown;
}

const LOGIN_TIMEOUT_MS = 10_000;
/** A service that does not answer must not keep the user from leaving. */
const LOGOUT_TIMEOUT_MS = 3_000;
const LOGIN_FAILED = 'Information Invalide : Veuillez réessayer !';

/** The body of a failure, whether it came through the reporter or not. */
function failureBody(failure: unknown): unknown {
  return failure !== null && typeof failure === 'object'
    ? (failure as { error?: unknown }).error
    : undefined;
}

/**
 * Owner of the stored session: login, logout, the role and the permissions.
 * Everything lives in local storage so a session survives a restart.
 */
@Injectable({ providedIn: 'root' })
export class AuthService {
  private readonly http = inject(HttpClient);
  private readonly router = inject(Router);
  private readonly toasts = inject(ToastrService);
  private readonly busy = inject(BusyService);
  private readonly data = inject(DataService);

  /**
   * The stored permissions, published again whenever they are stored: the
   * status gate refreshes them on every navigation and the menus must follow.
   */
  private readonly permissionsStore = new BehaviorSubject<Permissions>(this.getPermissions());
  readonly permissions$: Observable<Permissions> = this.permissionsStore.pipe(
    distinctUntilChanged((a, b) => JSON.stringify(a) === JSON.stringify(b)),
  );

  /**
   * Signs in, stores the session and moves on: the owner to the shop
   * selection, everyone else to the start address where the gates decide.
   * Reports every outcome itself; resolves true on success.
   */
  async login(email: string, password: string): Promise<boolean> {
    const address = email.trim();
    if (address === '') {
      this.toasts.warning(
        'Veuillez renseigner votre adresse email.',
        'Email Requis',
        topCentre(3000, false),
      );
      return false;
    }
    if (password === '') {
      this.toasts.warning(
        'Veuillez renseigner votre mot de passe.',
        'Mot de Passe Requis',
        topCentre(3000, false),
      );
      return false;
    }

    this.busy.show();
    let answer: LoginAnswer;
    try {
      answer = await firstValueFrom(
        this.http
          .post<LoginAnswer>(ApiEndpoints.LOGIN, { email: address, password })
          .pipe(timeout(LOGIN_TIMEOUT_MS)),
      );
      if (!answer || typeof answer.access_token !== 'string' || answer.access_token === '') {
        throw new Error('login answer without a token');
      }
    } catch (failure) {
      const body = failureBody(failure);
      const message = bodyText(body, 'message') ?? bodyText(body, 'error') ?? LOGIN_FAILED;
      this.toasts.error(message, 'Erreur', topCentre(3000));
      return false;
    } finally {
      this.busy.hide();
    }

    this.toasts.success('Connexion réussie.', 'Bienvenue', topCentre(2000));
    this.storeSession(answer);
    const role = answer.user?.role ?? '';
    await this.router.navigateByUrl(role === 'admin' ? '/admin/select-boutique' : '/');
    return true;
  }

  private storeSession(answer: LoginAnswer): void {
    localStore.set(StorageKeys.accessToken, answer.access_token as string);
    localStore.set(StorageKeys.userId, String(answer.user?.id ?? ''));
    localStore.set(StorageKeys.userRole, answer.user?.role ?? '');
    this.setPermissions(answer.permissions ?? answer.user?.permissions ?? {});
    const shopId = answer.boutique_id;
    // The shop of the previous session must not survive into this one.
    this.data.setBoutique(shopId ?? null, null);
    if (shopId === null || shopId === undefined || String(shopId).trim() === '') {
      localStore.set(StorageKeys.boutiqueId, '');
    }
  }

  /** Ends the session after a 401 or a refused status: token gone, back to the login screen. */
  logout(): void {
    localStore.remove(StorageKeys.accessToken);
    void this.router.navigateByUrl('/login');
  }

  /**
   * The shell's "Déconnexion": also leaves no shop current and says so. Role
   * and permissions stay until the next login overwrites them.
   */
  async signOut(): Promise<void> {
    await this.revokeToken();
    localStore.remove(StorageKeys.accessToken);
    this.data.clearBoutique();
    void this.router.navigateByUrl('/login');
    this.toasts.error('Vous êtes déconnecté.', 'Déconnexion', topCentre(1500, false));
  }

  /**
   * Asks the service to revoke the stored token before the device forgets
   * it: a copy of the token must not outlive the session. Whatever the
   * answer (refusal, no answer, too late), the user is signed out anyway.
   */
  async revokeToken(): Promise<void> {
    if (!this.getToken()) return;
    try {
      await firstValueFrom(
        this.http
          .post(ApiEndpoints.LOGOUT, {}, { context: quietFailures() })
          .pipe(timeout(LOGOUT_TIMEOUT_MS)),
      );
    } catch {
      // Offline or refused: the token stays valid on the service until it expires.
    }
  }

  getToken(): string | null {
    return localStore.get(StorageKeys.accessToken);
  }

  isActiveCompte(): boolean {
    return !!this.getToken();
  }

  /** The record of a user as the service has it (the last one read, offline). */
  readUser<T = unknown>(id: string): Observable<T> {
    return this.data.getById<T>(ApiEndpoints.USER, id);
  }

  getRole(): string | null {
    return localStore.get(StorageKeys.userRole);
  }

  getUserId(): string | null {
    return localStore.get(StorageKeys.userId);
  }

  hasRole(roles: readonly string[]): boolean {
    return hasRole(this.getRole(), roles);
  }

  getPermissions(): Permissions {
    return parsePermissions(localStore.get(StorageKeys.userPermissions));
  }

  /** Stores the permissions; anything but a plain object is stored as none. */
  setPermissions(permissions: unknown): void {
    localStore.set(
      StorageKeys.userPermissions,
      JSON.stringify(isPlainObject(permissions) ? permissions : {}),
    );
    this.permissionsStore.next(this.getPermissions());
  }

  hasPermission(key: PermissionKey | string): boolean {
    return hasPermission(this.getRole(), this.getPermissions(), key);
  }

  canReappro(): boolean {
    return this.hasPermission('can_reappro');
  }

  canChangePrices(): boolean {
    return this.hasPermission('can_change_prices');
  }

  canViewCA(): boolean {
    return this.hasPermission('can_view_ca');
  }

  canViewMargins(): boolean {
    return this.hasPermission('can_view_margins');
  }

  canViewFinancials(): boolean {
    return this.canViewCA() || this.canViewMargins();
  }

  checkUserActiveStatus(): Observable<AccountStatus> {
    return this.http.get<AccountStatus>(ApiEndpoints.CHECK_USER_STATUS);
  }
}
