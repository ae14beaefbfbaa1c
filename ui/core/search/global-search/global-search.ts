import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  effect,
  input,
  output,
  viewChild,
} from '@angular/core';

/**
 * The search dialog of the title bar. For now it holds the search field and
 * the key hints only; the results come with the search itself.
 */
@Component({
  selector: 'app-global-search',
  templateUrl: './global-search.html',
  styleUrl: './global-search.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
  host: { '(document:keydown.escape)': 'closeWhenOpen()' },
})
export class GlobalSearch {
  readonly isOpen = input(false);
  readonly closed = output<void>();

  private readonly field = viewChild<ElementRef<HTMLInputElement>>('field');

  constructor() {
    effect(() => {
      if (this.isOpen()) queueMicrotask(() => this.field()?.nativeElement.focus());
    });
  }

  protected closeWhenOpen(): void {
    if (this.isOpen()) this.closed.emit();
  }
}
