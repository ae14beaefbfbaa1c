import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable, catchError, map, of } from 'rxjs';

import { API_BASE } from '../api/api-endpoints';
import { quietFailures } from '../http/report-context';

/** A nature offered to the first shop. */
export interface SetupNature {
  readonly id: number;
  readonly name: string;
  readonly slug: string;
}

/** Whether the service still waits for its owner, and the natures to choose from. */
export interface SetupStatus {
  readonly needsOwner: boolean;
  readonly natures: readonly SetupNature[];
}

/** The first owner and the first shop. */
export interface OwnerForm {
  readonly name: string;
  readonly email: string;
  readonly password: string;
  readonly nom: string;
  readonly nature_id: number;
}

const NO_SETUP: SetupStatus = { needsOwner: false, natures: [] };

/** First start of a fresh service: no account exists until the owner is created here. */
@Injectable({ providedIn: 'root' })
export class SetupService {
  private readonly http = inject(HttpClient);

  /** Never fails: a service that cannot say is treated as set up. */
  status(): Observable<SetupStatus> {
    return this.http.get<unknown>(`${API_BASE}/setup/status`, { context: quietFailures() }).pipe(
      map((answer) => {
        const body = (answer ?? {}) as { needs_owner?: unknown; natures?: unknown };
        return {
          needsOwner: body.needs_owner === true,
          natures: Array.isArray(body.natures) ? (body.natures as SetupNature[]) : [],
        };
      }),
      catchError(() => of(NO_SETUP)),
    );
  }

  createOwner(form: OwnerForm): Observable<unknown> {
    return this.http.post(`${API_BASE}/setup/owner`, form);
  }
}
