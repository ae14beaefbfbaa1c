import { ChangeDetectionStrategy, Component, output } from '@angular/core';

import type { ShellDialog } from '../../../core/shell/shell-dialog';

/**
 * The backup dialog that the shell opens. For now it shows its title only;
 * the figures and the download come with the backup screen.
 */
@Component({
  selector: 'app-backup-dialog',
  template: `
    <div class="tb-dialog-backdrop" (click)="closed.emit()"></div>
    <section
      class="backup-dialog"
      role="dialog"
      aria-modal="true"
      aria-labelledby="backup-title"
      (click)="$event.stopPropagation()"
    >
      <h2 id="backup-title">Sauvegarde Base de Données</h2>
      <p class="subtitle">Export complet SQL • Protection 1-Clic</p>
      <div class="actions">
        <button type="button" (click)="closed.emit()">Fermer</button>
      </div>
    </section>
  `,
  styles: `
    .tb-dialog-backdrop {
      position: fixed;
      inset: 0;
      z-index: 1000;
      background: rgba(15, 12, 35, 0.45);
    }
    .backup-dialog {
      position: fixed;
      top: 18vh;
      left: 50%;
      z-index: 1001;
      width: min(480px, calc(100vw - 2rem));
      transform: translateX(-50%);
      padding: 1.5rem;
      border-radius: 14px;
      background: var(--tb-surface, #fff);
      color: var(--tb-text, #1f1b2e);
      box-shadow: 0 24px 60px rgba(15, 12, 35, 0.35);
    }
    h2 {
      margin: 0;
      font-size: 1.2rem;
    }
    .subtitle {
      margin: 0.3rem 0 1.2rem;
      color: var(--tb-text-muted, #6b6580);
    }
    .actions {
      display: flex;
      justify-content: flex-end;
    }
    button {
      padding: 0.55rem 1rem;
      border: 1px solid var(--tb-border, #e3e0ee);
      border-radius: 8px;
      background: transparent;
      color: inherit;
      font: inherit;
      cursor: pointer;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class BackupDialog implements ShellDialog {
  readonly closed = output<void>();
}
