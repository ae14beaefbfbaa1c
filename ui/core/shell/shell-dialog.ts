import { InjectionToken, type OutputRef, type Type } from '@angular/core';

/** A dialog the shell opens over its screen; it says when it wants to close. */
export interface ShellDialog {
  readonly closed: OutputRef<void>;
}

/** Loads a dialog's code on demand, the first time the shell opens it. */
export type ShellDialogLoader = () => Promise<Type<ShellDialog>>;

/**
 * The backup dialog, provided by the app's assembly from the administration
 * module: the shell opens it from its menus without importing the module.
 * Without one, the menu entry does nothing.
 */
export const BACKUP_DIALOG = new InjectionToken<ShellDialogLoader | null>('BACKUP_DIALOG', {
  providedIn: 'root',
  factory: () => null,
});
