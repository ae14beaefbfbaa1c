import { Injectable, inject } from '@angular/core';
import { Observable, map } from 'rxjs';

import { ApiEndpoints } from '../../core/api/api-endpoints';
import { listOf } from '../../core/api/list-answer';
import { DataService } from '../../core/data/data.service';
import type { AccountBody, AccountChanges } from './account-form';
import type { ProfileBody } from './profile-body';
import type { UserRecord } from './staff-rules';

/** A shop the account form offers. */
export interface ShopChoice {
  readonly id: number | string;
  readonly nom: string;
}

/** One's own account as the settings read it. */
export interface ProfileRecord {
  readonly id?: number | string | null;
  readonly name?: string | null;
  readonly email?: string | null;
}

/** The calls of the staff list, the account form and the settings. */
@Injectable({ providedIn: 'root' })
export class StaffService {
  private readonly data = inject(DataService);

  /** The raw answer: the list screen decides what counts as a list. */
  listUsers(): Observable<unknown> {
    return this.data.getAll<unknown>(ApiEndpoints.USER);
  }

  readUser(id: number | string): Observable<UserRecord> {
    return this.data.getById<UserRecord>(ApiEndpoints.USER, id);
  }

  /**
   * Blocks or unblocks: the wanted status travels with the request, so a
   * repeated click or a resent request cannot flip the account back.
   */
  setStatus(id: number | string, active: boolean): Observable<{ message?: string } | null> {
    return this.data.add(`${ApiEndpoints.USER}/${id}/toggle-status`, { is_active: active });
  }

  deleteUser(id: number | string): Observable<unknown> {
    return this.data.delete(ApiEndpoints.USER, id);
  }

  createUser(body: AccountBody): Observable<unknown> {
    return this.data.add(ApiEndpoints.REGISTER, body);
  }

  updateUser(id: number | string, body: AccountChanges): Observable<unknown> {
    return this.data.updateCat(ApiEndpoints.USER, id, body);
  }

  shops(): Observable<ShopChoice[]> {
    return this.data
      .getAll<unknown>(ApiEndpoints.BOUTIQUES)
      .pipe(map((answer) => listOf<ShopChoice>(answer)));
  }

  readProfile(userId: string): Observable<ProfileRecord> {
    return this.data.getById<ProfileRecord>(ApiEndpoints.PROFIL, userId);
  }

  updateProfile(id: number | string, body: ProfileBody): Observable<unknown> {
    return this.data.updateCat(ApiEndpoints.PROFIL, id, body);
  }
}
