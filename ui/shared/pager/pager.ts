import { ChangeDetectionStrategy, Component, computed, input, output } from '@angular/core';

import { pageButtons } from '../paging';

/** "Précédent", the page numbers (with "…" gaps on long lists) and "Suivant". */
@Component({
  selector: 'app-pager',
  template: `
    @if (pages() > 1) {
      <nav class="pager" aria-label="Pages">
        <button
          type="button"
          class="btn small"
          [disabled]="page() === 1"
          (click)="pageChange.emit(page() - 1)"
        >
          Précédent
        </button>
        @for (n of numbers(); track $index) {
          @if (n === 0) {
            <span class="muted">…</span>
          } @else {
            <button
              type="button"
              class="btn small"
              [class.current]="n === page()"
              (click)="pageChange.emit(n)"
            >
              {{ n }}
            </button>
          }
        }
        <button
          type="button"
          class="btn small"
          [disabled]="page() === pages()"
          (click)="pageChange.emit(page() + 1)"
        >
          Suivant
        </button>
      </nav>
    }
  `,
  styleUrl: '../screens.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class Pager {
  readonly page = input.required<number>();
  readonly pages = input.required<number>();
  readonly pageChange = output<number>();

  protected readonly numbers = computed(() => pageButtons(this.page(), this.pages()));
}
