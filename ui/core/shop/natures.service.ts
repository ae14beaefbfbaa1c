import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable, map } from 'rxjs';

import { ApiEndpoints } from '../api/api-endpoints';
import type { Nature } from './nature';
import { listOf } from '../api/list-answer';

/** A nature as the administration screen edits it. */
export interface NatureForm {
  readonly name: string;
  readonly description?: string;
  readonly is_active?: boolean;
  readonly config: { readonly units: readonly string[] };
}

/** The natures a shop can have. */
@Injectable({ providedIn: 'root' })
export class NaturesService {
  private readonly http = inject(HttpClient);

  getAllNatures(): Observable<Nature[]> {
    return this.http
      .get<unknown>(ApiEndpoints.NATURES)
      .pipe(map((answer) => listOf<Nature>(answer)));
  }

  getNature(id: number | string): Observable<Nature> {
    return this.http.get<Nature>(`${ApiEndpoints.NATURES}/${id}`);
  }

  createNature(body: NatureForm): Observable<unknown> {
    return this.http.post(ApiEndpoints.NATURES, body);
  }

  updateNature(id: number | string, body: NatureForm): Observable<unknown> {
    return this.http.put(`${ApiEndpoints.NATURES}/${id}`, body);
  }

  deleteNature(id: number | string): Observable<unknown> {
    return this.http.delete(`${ApiEndpoints.NATURES}/${id}`);
  }
}
