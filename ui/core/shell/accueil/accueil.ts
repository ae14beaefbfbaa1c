import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { RouterOutlet } from '@angular/router';

import { DataService } from '../../data/data.service';
import { AuthService } from '../../session/auth.service';
import { NatureLoader } from '../../shop/nature-loader.service';

/**
 * Stand-in for the application shell until it is written: a title bar with
 * the current shop, its nature and the way out, above the screens.
 */
@Component({
  selector: 'app-accueil',
  imports: [RouterOutlet],
  template: `
    <header class="shell-bar">
      <span class="brand">Tobaro</span>
      <span class="shop" data-test="shop">{{ shopName() }}</span>
      <span class="nature" data-test="nature">{{ nature()?.name }}</span>
      <button type="button" class="sign-out" (click)="signOut()">Déconnexion</button>
    </header>
    <main class="shell-main">
      <router-outlet />
    </main>
  `,
  styles: `
    :host {
      display: block;
      min-height: 100vh;
      background: #f7f6fb;
    }
    .shell-bar {
      display: flex;
      align-items: center;
      gap: 1rem;
      padding: 0.75rem 1.5rem;
      background: var(--tb-accent, #6b3afd);
      color: #ffffff;
    }
    .brand {
      font-size: 1.25rem;
      font-weight: 700;
    }
    .shop {
      font-weight: 600;
    }
    .nature {
      padding: 0.15rem 0.6rem;
      border-radius: 999px;
      background: var(--tb-secondary, #10b981);
      font-size: 0.8rem;
    }
    .sign-out {
      margin-left: auto;
      padding: 0.45rem 0.9rem;
      border: 1px solid rgba(255, 255, 255, 0.6);
      border-radius: 0.5rem;
      background: transparent;
      color: #ffffff;
      font: inherit;
      cursor: pointer;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class Accueil {
  private readonly auth = inject(AuthService);
  private readonly loader = inject(NatureLoader);
  private readonly record = toSignal(this.loader.boutique$, { initialValue: null });
  private readonly current = toSignal(inject(DataService).boutique$, { requireSync: true });

  protected readonly nature = toSignal(this.loader.nature$, { initialValue: null });

  protected shopName(): string {
    return this.current().nom || this.record()?.nom || '';
  }

  protected signOut(): void {
    this.auth.signOut();
  }
}
