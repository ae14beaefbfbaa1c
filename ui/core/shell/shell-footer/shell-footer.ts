import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';

import { SUPPORT_CHAT_URL } from '../../environments/support';
import { NetworkMonitor } from '../../network/network-monitor';

/** The shell's foot: the connection state, the product and year, the support chat. */
@Component({
  selector: 'app-shell-footer',
  template: `
    @if (online()) {
      <span class="status" data-test="footer-status"
        ><span class="dot" aria-hidden="true"></span>Système Connecté</span
      >
    } @else {
      <span class="status" data-test="footer-status"
        ><span class="dot off" aria-hidden="true"></span>Système Hors-ligne</span
      >
    }
    <span class="product">Tobaro © {{ year }}</span>
    <a
      class="support"
      [href]="support"
      target="_blank"
      rel="noopener"
      title="Support Technique WhatsApp"
    >
      <span class="material-icons" aria-hidden="true">support_agent</span>Support
    </a>
  `,
  styles: `
    :host {
      display: flex;
      align-items: center;
      justify-content: space-between;
      gap: 1rem;
      padding: 0.45rem 1.1rem;
      border-top: 1px solid var(--tb-border);
      background: var(--tb-surface);
      color: var(--tb-text-muted);
      font-size: 0.75rem;
    }
    .status,
    .support {
      display: inline-flex;
      align-items: center;
      gap: 0.4rem;
    }
    .dot {
      width: 7px;
      height: 7px;
      border-radius: 50%;
      background: var(--tb-success);
    }
    .dot.off {
      background: var(--tb-warning, #e8a317);
    }
    .support {
      color: inherit;
      text-decoration: none;
    }
    .support:hover {
      color: var(--tb-accent, #6b3afd);
    }
    .material-icons {
      font-size: 16px;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ShellFooter {
  protected readonly year = new Date().getFullYear();
  protected readonly support = SUPPORT_CHAT_URL;
  private readonly network = inject(NetworkMonitor);
  protected readonly online = toSignal(this.network.online$, {
    initialValue: this.network.isOnline(),
  });
}
