import { DestroyRef, Injectable, inject } from '@angular/core';

/** Elements that cover the page while a dialog is open. */
const OVERLAY_SELECTOR =
  '.modal-backdrop, .modal.show, .tb-dialog-backdrop, .cdk-overlay-backdrop, dialog[open]';

/** The class that stops the page behind a dialog from scrolling. */
export const DIALOG_OPEN_CLASS = 'tb-dialog-open';

/**
 * Marks the body while any dialog overlay is present, re-evaluated at most
 * once per frame after the page changes.
 */
@Injectable({ providedIn: 'root' })
export class DialogScrollLock {
  private readonly destroyRef = inject(DestroyRef);
  private frame: number | null = null;

  start(): void {
    const doc = globalThis.document;
    if (
      !doc?.body ||
      typeof MutationObserver === 'undefined' ||
      typeof requestAnimationFrame === 'undefined'
    )
      return;
    const observer = new MutationObserver(() => this.schedule(doc));
    observer.observe(doc.body, {
      childList: true,
      subtree: true,
      attributes: true,
      attributeFilter: ['class', 'open'],
    });
    this.destroyRef.onDestroy(() => {
      observer.disconnect();
      if (this.frame !== null) cancelAnimationFrame(this.frame);
    });
    this.schedule(doc);
  }

  private schedule(doc: Document): void {
    if (this.frame !== null) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = null;
      doc.body.classList.toggle(DIALOG_OPEN_CLASS, doc.querySelector(OVERLAY_SELECTOR) !== null);
    });
  }
}
