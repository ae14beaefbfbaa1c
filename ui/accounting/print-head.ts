import { ChangeDetectionStrategy, Component, ViewEncapsulation, input } from '@angular/core';

/**
 * The print rules of the accounting screens: only the screen marked
 * `books-page` prints, without its `no-print` parts. The rules are global on
 * purpose: hiding the shell's menus must reach outside the screen.
 */
@Component({
  selector: 'app-books-print-rules',
  template: '',
  styles: `
    @media print {
      body *:not(:has(.books-page)):not(.books-page):not(.books-page *) {
        display: none !important;
      }
      *:has(.books-page) {
        display: block !important;
        position: static !important;
        height: auto !important;
        max-height: none !important;
        overflow: visible !important;
        margin: 0 !important;
        padding: 0 !important;
        border: 0 !important;
        box-shadow: none !important;
      }
      .books-page .no-print {
        display: none !important;
      }
    }
  `,
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class BooksPrintRules {}

/**
 * The three lines that head a printed statement.
 */
@Component({
  selector: 'app-books-print-head',
  imports: [BooksPrintRules],
  template: `
    <app-books-print-rules />
    <header class="books-print-head">
      <h1>{{ title() }}</h1>
      <p>{{ system() }}</p>
      <p>{{ line() }}</p>
    </header>
  `,
  styles: `
    .books-print-head {
      display: none;
    }
    @media print {
      .books-page .books-print-head {
        display: block !important;
        margin-bottom: 6mm;
        border-bottom: 1pt solid #000;
      }
      .books-print-head h1 {
        font-size: 14pt;
        margin: 0;
      }
      .books-print-head p {
        margin: 1mm 0;
        font-size: 9pt;
      }
    }
  `,
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class BooksPrintHead {
  readonly title = input.required<string>();
  readonly system = input.required<string>();
  readonly line = input.required<string>();
}
