import { ChangeDetectionStrategy, Component, OnInit, inject, output, signal } from '@angular/core';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { saveFile } from '../../../core/documents/save-file';
import type { ShellDialog } from '../../../core/shell/shell-dialog';
import { grouped } from '../../../shared/amounts';
import { backupFileName } from '../backup-file-name';
import { BackupService, type BackupStats } from '../backup.service';

/** The dialog's texts whose surrounding blanks belong to them. */
const TEXTS = {
  loading: ' Analyse de la base de données... ',
  note: " L'export SQL inclut l'intégralité de la structure, des ventes, stocks, clients, écritures comptables et paramètres pour une restauration instantanée en cas de besoin. ",
  close: ' Fermer ',
} as const;

/**
 * The backup dialog the shell opens from its menus: the database's figures,
 * then the SQL dump saved as a file. The shell makes it anew at each
 * opening, so the figures are read again every time.
 */
@Component({
  selector: 'app-backup-dialog',
  templateUrl: './backup-dialog.html',
  styleUrl: './backup-dialog.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class BackupDialog implements ShellDialog, OnInit {
  private readonly backup = inject(BackupService);
  private readonly toasts = inject(ToastrService);

  readonly closed = output<void>();

  protected readonly loading = signal(true);
  protected readonly stats = signal<BackupStats | null>(null);
  protected readonly downloading = signal(false);
  protected readonly grouped = grouped;
  protected readonly texts = TEXTS;

  ngOnInit(): void {
    this.loadStats();
  }

  private loadStats(): void {
    this.backup
      .getStats()
      .pipe(finalize(() => this.loading.set(false)))
      .subscribe({
        next: (stats) => this.stats.set(stats !== null && typeof stats === 'object' ? stats : null),
        // The HTTP layer has said why; the dump may still be taken.
        error: () => this.stats.set(null),
      });
  }

  protected downloadDump(): void {
    if (this.downloading() || this.loading()) return;
    this.downloading.set(true);
    this.backup
      .downloadSql()
      .pipe(finalize(() => this.downloading.set(false)))
      .subscribe({
        next: (dump) => {
          saveFile(dump, backupFileName(new Date()));
          this.toasts.success(
            'Sauvegarde de la base de données téléchargée avec succès !',
            'Sécurité des Données',
          );
        },
        error: () => this.toasts.error('Erreur lors de la génération de la sauvegarde', 'Erreur'),
      });
  }
}
