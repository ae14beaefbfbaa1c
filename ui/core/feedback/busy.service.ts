import { Injectable, inject, signal } from '@angular/core';
import { NgxSpinnerService } from 'ngx-spinner';

/**
 * The one full-screen busy overlay. Shows are not counted: any hide ends it,
 * so a screen hides it on success and on failure alike.
 */
@Injectable({ providedIn: 'root' })
export class BusyService {
  private readonly spinner = inject(NgxSpinnerService);
  private readonly label = signal('');

  /** The text under the spinner (empty for none). */
  readonly text = this.label.asReadonly();

  show(text = ''): void {
    this.label.set(text);
    void this.spinner.show();
  }

  hide(): void {
    void this.spinner.hide();
  }
}
