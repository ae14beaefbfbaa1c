import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { ActivatedRoute } from '@angular/router';

/**
 * Stands in for a screen that is not written yet: shows its title and its
 * component name so that routing and gates can be used end to end.
 */
@Component({
  selector: 'app-screen-placeholder',
  template: `
    <section class="placeholder" [attr.data-screen]="screen">
      <h1>{{ title }}</h1>
    </section>
  `,
  styles: `
    .placeholder {
      padding: 2rem;
    }
    h1 {
      margin: 0;
      font-size: 1.5rem;
      font-weight: 600;
      color: var(--tb-accent, #6b3afd);
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ScreenPlaceholder {
  private readonly data = inject(ActivatedRoute).snapshot.data;
  protected readonly title = String(this.data['title'] ?? '');
  protected readonly screen = String(this.data['screen'] ?? '');
}
