import { signal } from '@angular/core';

/** Delays before a menu that is not pinned closes. */
export const LEAVE_BAR_CLOSE_MS = 300;
export const HOVER_LINK_CLOSE_MS = 150;

/**
 * The title bar's drop-down menus: a click opens and pins a menu (or closes
 * it when it is open and pinned); hovering another button moves the open
 * menu there, unpinned; leaving the bar, or hovering a plain link, closes a
 * menu that is not pinned after a short delay, which coming back cancels.
 */
export class MenuBarState<K extends string> {
  private readonly openKey = signal<K | null>(null);
  private readonly pin = signal(false);
  private timer: ReturnType<typeof setTimeout> | null = null;

  readonly open = this.openKey.asReadonly();
  readonly pinned = this.pin.asReadonly();

  /** A click on a menu button. */
  toggle(key: K): void {
    this.cancelClose();
    if (this.openKey() === key && this.pin()) {
      this.close();
      return;
    }
    this.openKey.set(key);
    this.pin.set(true);
  }

  /**
   * The pointer over a menu button: with a menu open, that menu moves here.
   * A menu reached this way is not pinned: the pointer may still leave it.
   */
  hover(key: K): void {
    this.cancelClose();
    if (this.openKey() === null || this.openKey() === key) return;
    this.openKey.set(key);
    this.pin.set(false);
  }

  /** The pointer over a plain link of the bar. */
  hoverLink(): void {
    this.scheduleClose(HOVER_LINK_CLOSE_MS);
  }

  /** The pointer leaves the bar. */
  leave(): void {
    this.scheduleClose(LEAVE_BAR_CLOSE_MS);
  }

  /** The pointer enters the bar or an open menu. */
  enter(): void {
    this.cancelClose();
  }

  /** An entry was chosen, the page was clicked elsewhere, or another panel opened. */
  close(): void {
    this.cancelClose();
    this.openKey.set(null);
    this.pin.set(false);
  }

  private scheduleClose(delay: number): void {
    if (this.pin() || this.openKey() === null) return;
    this.cancelClose();
    this.timer = setTimeout(() => {
      this.timer = null;
      this.close();
    }, delay);
  }

  private cancelClose(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
