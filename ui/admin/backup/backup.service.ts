import { Injectable, inject } from '@angular/core';
import type { Observable } from 'rxjs';

import { ApiEndpoints } from '../../core/api/api-endpoints';
import { DataService } from '../../core/data/data.service';

/** The database figures the backup dialog shows. */
export interface BackupStats {
  readonly database?: string | null;
  readonly table_count?: number | null;
  readonly size_mb?: number | null;
  readonly total_rows?: number | null;
}

/** The service's copy of the whole database: its figures and the SQL dump. */
@Injectable({ providedIn: 'root' })
export class BackupService {
  private readonly data = inject(DataService);

  getStats(): Observable<BackupStats> {
    return this.data.getAll<BackupStats>(ApiEndpoints.BACKUP_STATS);
  }

  downloadSql(): Observable<Blob> {
    return this.data.getFile(ApiEndpoints.BACKUP_DOWNLOAD);
  }
}
