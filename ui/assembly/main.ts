import { bootstrapApplication } from '@angular/platform-browser';

import { App } from '../core/app/app';
import { appConfig } from '../core/app/app.config';
import { BACKUP_DIALOG } from '../core/shell/shell-dialog';
import { routes } from './app.routes';

// The one place that puts the core and the modules together: the core
// knows the modules only through the routes and dialogs handed in here.
bootstrapApplication(App, {
  providers: [
    ...appConfig(routes).providers,
    {
      provide: BACKUP_DIALOG,
      useValue: () =>
        import('../admin/backup/backup-dialog/backup-dialog').then((m) => m.BackupDialog),
    },
  ],
}).catch((err: unknown) => console.error(err));
