import { Injectable, inject } from '@angular/core';
import { Observable, map } from 'rxjs';

import { ApiEndpoints } from '../core/api/api-endpoints';
import { listOf } from '../core/api/list-answer';
import { DataService } from '../core/data/data.service';
import type {
  Account,
  BalanceSheet,
  Entry,
  EntryBody,
  IncomeStatement,
  Journal,
  LedgerAccount,
  NewAccount,
  Period,
  TrialBalance,
} from './books';
import { queryString } from './query';

const BOOKS = `${ApiEndpoints.API_URL}/comptabilite`;

function objectOr<T>(answer: unknown, fallback: T): T {
  return answer !== null && typeof answer === 'object' && !Array.isArray(answer)
    ? (answer as T)
    : fallback;
}

/**
 * The calls of the chart, the journal and the four statements. Reads go
 * through the data service's remembered reads (offline, the last answer for
 * the same address stands in); the two creations only go online.
 */
@Injectable({ providedIn: 'root' })
export class AccountingService {
  private readonly data = inject(DataService);

  getAccounts(filter: { classe?: number | null; search?: string } = {}): Observable<Account[]> {
    const query = queryString({ classe: filter.classe ?? null, search: filter.search });
    return this.data.getAll<unknown>(`${BOOKS}/comptes${query}`).pipe(map((a) => listOf(a)));
  }

  createAccount(account: NewAccount): Observable<unknown> {
    return this.data.add(`${BOOKS}/comptes`, account);
  }

  getJournals(): Observable<Journal[]> {
    return this.data.getAll<unknown>(`${BOOKS}/journaux`).pipe(map((a) => listOf(a)));
  }

  /** The first page the service answers: an array, or an object whose `data` is one. */
  getEntries(filter: {
    journal_id?: number | string | null;
    date_debut?: string;
    date_fin?: string;
    search?: string;
  }): Observable<Entry[]> {
    return this.data
      .getAll<unknown>(`${BOOKS}/ecritures${queryString(filter)}`)
      .pipe(map((a) => listOf<Entry>(a)));
  }

  createEntry(body: EntryBody): Observable<unknown> {
    return this.data.add(`${BOOKS}/ecritures`, body);
  }

  getLedger(period: Period, compteId: number | null): Observable<LedgerAccount[]> {
    const query = queryString({ ...period, compte_id: compteId || null });
    return this.data.getAll<unknown>(`${BOOKS}/grand-livre${query}`).pipe(map((a) => listOf(a)));
  }

  getTrialBalance(period: Period): Observable<TrialBalance> {
    return this.data
      .getAll<unknown>(`${BOOKS}/balance${queryString({ ...period })}`)
      .pipe(map((a) => objectOr<TrialBalance>(a, {})));
  }

  getIncomeStatement(period: Period): Observable<IncomeStatement> {
    return this.data
      .getAll<unknown>(`${BOOKS}/compte-resultat${queryString({ ...period })}`)
      .pipe(map((a) => objectOr<IncomeStatement>(a, {})));
  }

  getBalanceSheet(period: Period): Observable<BalanceSheet> {
    return this.data
      .getAll<unknown>(`${BOOKS}/bilan${queryString({ ...period })}`)
      .pipe(map((a) => objectOr<BalanceSheet>(a, {})));
  }

  /** The entries of the period in the accountants' exchange format (CSV), as bytes. */
  getEntriesFile(period: Period): Observable<Blob> {
    return this.data.getFile(`${BOOKS}/export-fec${queryString({ ...period })}`);
  }
}
