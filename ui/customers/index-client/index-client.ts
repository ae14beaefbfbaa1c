import { ChangeDetectionStrategy, Component } from '@angular/core';
import { RouterOutlet } from '@angular/router';

/** The customer module's frame: its header over the child screen. */
@Component({
  selector: 'app-index-client',
  imports: [RouterOutlet],
  template: `
    <header class="hero">
      <div>
        <h1>Relation Client</h1>
        <p class="subtitle">Gestion et suivi de la clientèle boutique</p>
      </div>
      <span class="badge">Espace Ventes &amp; Clients</span>
    </header>
    <router-outlet />
  `,
  styleUrls: ['../../shared/screens.css', '../customers.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class IndexClientComponent {}
