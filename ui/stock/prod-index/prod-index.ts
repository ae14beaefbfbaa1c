import { ChangeDetectionStrategy, Component, OnDestroy, OnInit, inject } from '@angular/core';
import { RouterLink, RouterLinkActive, RouterOutlet } from '@angular/router';

import { BusyService } from '../../core/feedback/busy.service';
import { AuthService } from '../../core/session/auth.service';

/** The product module: its tab bar for the shop's managers, and the screen below. */
@Component({
  selector: 'app-prod-index',
  imports: [RouterOutlet, RouterLink, RouterLinkActive],
  template: `
    @if (showTabs) {
      <nav class="tabs" aria-label="Produits">
        <a routerLink="list" routerLinkActive="active">Catalogue</a>
        <a routerLink="new" routerLinkActive="active" [routerLinkActiveOptions]="{ exact: true }"
          >Ajouter</a
        >
        <a routerLink="categories" routerLinkActive="active">Catégories</a>
        <a routerLink="reappro" routerLinkActive="active">Réappro</a>
      </nav>
    }
    <router-outlet />
  `,
  styles: `
    .tabs {
      display: flex;
      gap: 0.25rem;
      padding: 0.5rem 1rem 0;
      border-bottom: 1px solid var(--tb-border, #e5e7eb);
    }
    .tabs a {
      padding: 0.5rem 1rem;
      text-decoration: none;
      color: inherit;
      border-bottom: 2px solid transparent;
    }
    .tabs a.active {
      border-bottom-color: var(--tb-accent, #6b3afd);
      color: var(--tb-accent, #6b3afd);
      font-weight: 600;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ProdIndex implements OnInit, OnDestroy {
  private readonly busy = inject(BusyService);
  private timer: ReturnType<typeof setTimeout> | null = null;

  /** Exactly the owner and the manager; the co-owner works without the tabs. */
  protected readonly showTabs = ['admin', 'gestionnaire'].includes(
    inject(AuthService).getRole() ?? '',
  );

  ngOnInit(): void {
    this.announceEntry();
  }

  ngOnDestroy(): void {
    if (this.timer !== null) clearTimeout(this.timer);
  }

  private announceEntry(): void {
    this.busy.show('Accès au module produit...');
    this.timer = setTimeout(() => {
      this.timer = null;
      this.busy.hide();
    }, 1000);
  }
}
