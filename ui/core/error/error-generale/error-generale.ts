import { Location } from '@angular/common';
import { ChangeDetectionStrategy, Component, inject } from '@angular/core';
import { RouterLink } from '@angular/router';

/** Where every address that no route serves lands. */
@Component({
  selector: 'app-error-generale',
  imports: [RouterLink],
  template: `
    <main class="error-page">
      <p class="code">404</p>
      <h1>Oups ! Page Introuvable</h1>
      <p class="text">Il semble que la page que vous recherchez n'existe pas ou a été déplacée.</p>
      <div class="actions">
        <a class="primary" routerLink="/accueil">Retour à l'Accueil</a>
        <button type="button" class="secondary" (click)="goBack()">Page Précédente</button>
      </div>
    </main>
  `,
  styles: `
    .error-page {
      box-sizing: border-box;
      min-height: 100vh;
      display: flex;
      flex-direction: column;
      align-items: center;
      justify-content: center;
      gap: 0.75rem;
      padding: 2rem;
      text-align: center;
      background: linear-gradient(160deg, #f4f1ff 0%, #e4dcff 100%);
      color: #2b2640;
    }
    .code {
      margin: 0;
      font-size: 6rem;
      font-weight: 800;
      line-height: 1;
      color: var(--tb-accent, #6b3afd);
    }
    h1 {
      margin: 0;
      font-size: 1.6rem;
    }
    .text {
      margin: 0;
      max-width: 30rem;
      color: #5d5875;
    }
    .actions {
      display: flex;
      gap: 0.75rem;
      margin-top: 1rem;
    }
    .primary,
    .secondary {
      padding: 0.7rem 1.2rem;
      border-radius: 0.6rem;
      font: inherit;
      font-weight: 600;
      text-decoration: none;
      cursor: pointer;
    }
    .primary {
      border: none;
      background: var(--tb-accent, #6b3afd);
      color: #ffffff;
    }
    .secondary {
      border: 1px solid #d9d4ea;
      background: #ffffff;
      color: #2b2640;
    }
  `,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ErrorGenerale {
  private readonly location = inject(Location);

  protected goBack(): void {
    this.location.back();
  }
}
