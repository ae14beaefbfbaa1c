import { ChangeDetectionStrategy, Component, OnInit, inject } from '@angular/core';
import { RouterLink } from '@angular/router';

import { NatureDashboardState } from './nature-dashboard-state';

const STYLES = ['../../shared/screens.css', '../dashboards.css'];

/** The clothing shop's home. */
@Component({
  selector: 'app-vetement-dashboard',
  imports: [RouterLink],
  providers: [NatureDashboardState],
  template: `
    @let s = d.summary();
    <section data-screen="app-vetement-dashboard">
      <header class="hero pair">
        <div>
          <h1>Tableau de Bord <em>Fashion</em></h1>
          <p class="subtitle">Gérez vos collections, tailles et tendances.</p>
        </div>
        <a class="btn primary" routerLink="/produits/create">Nouvel Article</a>
      </header>
      <div class="grid">
        <div class="tile card">
          <span>Articles en Rayon</span
          ><strong data-test="product-count">{{ s.produit_count }}</strong>
        </div>
        <div class="tile card">
          <span>Valeur Totale Stock</span><strong>{{ d.money(s.total_stock) }} F</strong>
        </div>
        <div class="tile card"><span>Ventes du jour</span><strong>Prêt à porter</strong></div>
      </div>
      <div class="columns-2">
        <div class="card">
          <h2>Ventes récentes</h2>
          @for (l of d.recent().slice(0, 5); track l.id) {
            <div class="pair line" data-test="recent-line">
              <img class="thumb" alt="" [src]="d.image(l.produit?.image)" />
              <span class="grow"
                >{{ l.produit?.nom }}
                <span class="muted">{{ l.quantite ?? 0 }} unité(s)</span></span
              >
              <strong>{{ d.lineTotal(l) }} F</strong>
            </div>
          }
        </div>
        <div class="card">
          <h2>Meilleures Tendances</h2>
          @for (t of d.top().slice(0, 4); track $index) {
            <div class="pair line" data-test="top-seller">
              <img class="thumb" alt="" [src]="d.image(t.produit?.image)" />
              <span class="grow">{{ t.produit?.nom }}</span>
              <span class="muted">{{ t.total_quantite ?? 0 }} vendus</span>
            </div>
          }
        </div>
      </div>
    </section>
  `,
  styleUrls: STYLES,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class VetementDashboardComponent implements OnInit {
  protected readonly d = inject(NatureDashboardState);
  ngOnInit(): void {
    this.d.load(true);
  }
}

/** The fuel station's home. */
@Component({
  selector: 'app-carburant-dashboard',
  providers: [NatureDashboardState],
  template: `
    <section data-screen="app-carburant-dashboard">
      <header class="hero">
        <h1><span>Station</span> <em>Service</em> <span>Dashboard</span></h1>
        <p class="subtitle">Surveillance des stocks, pompes et indices de vente.</p>
      </header>
      <div class="grid">
        <div class="tile card">
          <span>Valeur Inventaire</span>
          <strong data-test="stock-value">{{ d.money(d.summary().total_stock) }} F</strong>
          <span class="badge">+12% ce mois</span>
        </div>
        <div class="tile card"><span>Stock Critique</span><strong>Vérifier Cuves</strong></div>
        <div class="tile card"><span>Lectures</span><strong>Saisie des Indices</strong></div>
        <div class="tile card">
          <span>Opérations</span><strong>Indices</strong
          ><span class="muted">Prêt pour clôture</span>
        </div>
      </div>
      <div class="columns-2">
        <div class="card">
          <h2>Niveaux des cuves</h2>
          <p>Gazole (Diesel) 75%</p>
          <div class="gauge"><span style="width: 75%"></span></div>
          <p>Essence (Super) 42%</p>
          <div class="gauge"><span style="width: 42%"></span></div>
        </div>
        <div class="card">
          <h2>Relévés <em>Transactions</em></h2>
          <table>
            <thead>
              <tr>
                <th>Type / Pompe</th>
                <th>Litres</th>
                <th>Montant</th>
                <th>Heure</th>
              </tr>
            </thead>
            <tbody>
              @for (l of d.recent().slice(0, 5); track l.id) {
                <tr data-test="recent-line">
                  <td>{{ l.produit?.nom }}</td>
                  <td>{{ l.quantite ?? 0 }} L</td>
                  <td>{{ d.lineTotal(l) }} F</td>
                  <td>Calculé index</td>
                </tr>
              }
            </tbody>
          </table>
        </div>
      </div>
    </section>
  `,
  styleUrls: STYLES,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CarburantDashboardComponent implements OnInit {
  protected readonly d = inject(NatureDashboardState);
  ngOnInit(): void {
    this.d.load(false);
  }
}

/** The food shop's home. */
@Component({
  selector: 'app-alimentation-dashboard',
  imports: [RouterLink],
  providers: [NatureDashboardState],
  template: `
    @let s = d.summary();
    <section data-screen="app-alimentation-dashboard">
      <header class="hero">
        <h1>Espace <em>Alimentation</em></h1>
        <p class="subtitle">Gestion de la fraîcheur, des dates limites et des stocks sensibles.</p>
      </header>
      <div class="grid">
        <div class="tile card">
          <span>Total Produits</span
          ><strong data-test="product-count">{{ s.produit_count }}</strong>
        </div>
        <div class="tile card">
          <span>Valeur estimée</span><strong>{{ d.money(s.total_stock) }} F</strong>
        </div>
        <div class="tile card">
          <span>Performance</span><strong>Rayon <em>Alimentaire</em></strong>
        </div>
      </div>
      <p class="warning">5 Articles expirent dans moins de 3 jours</p>
      <p class="warning">Rupture imminente sur le Rayon Frais</p>
      <div class="card">
        <div class="pair">
          <div>
            <h2>Suivi des Produits Sensibles</h2>
            <p class="muted">Triés par date d'expiration la plus proche</p>
          </div>
          <a class="btn small" routerLink="/produits/list">Consulter tout le stock</a>
        </div>
        @for (l of d.recent().slice(0, 6); track l.id) {
          <div class="pair line" data-test="recent-line">
            <span class="grow"
              >{{ l.produit?.nom }} <span class="muted">Expire bientôt (Voir Liste)</span></span
            >
            <span>{{ l.quantite ?? 0 }} {{ d.unit() }}</span>
          </div>
        }
      </div>
    </section>
  `,
  styleUrls: STYLES,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class AlimentationDashboardComponent implements OnInit {
  protected readonly d = inject(NatureDashboardState);
  ngOnInit(): void {
    this.d.load(false);
  }
}

/** The phone shop's home. */
@Component({
  selector: 'app-telephonie-dashboard',
  providers: [NatureDashboardState],
  template: `
    @let s = d.summary();
    <section data-screen="app-telephonie-dashboard">
      <header class="hero pair">
        <div>
          <h1>Espace <em>Téléphonie</em></h1>
          <p class="subtitle">Suivi IMEI, modèles et état technique des stocks.</p>
        </div>
        <button type="button" class="btn">Tracer IMEI</button>
      </header>
      <div class="grid">
        <div class="tile card">
          <span>En Stock</span><strong data-test="product-count">{{ s.produit_count }}</strong
          ><span class="muted">Appareils</span>
        </div>
        <div class="tile card">
          <span>Valeur Stock</span><strong>{{ d.money(s.total_stock) }} F</strong
          ><span class="muted">Capital Immobilisé</span>
        </div>
        <div class="tile card"><strong>3 Appareils expirent bientôt</strong></div>
      </div>
      <div class="columns-2">
        <div class="card">
          <h2>État du stock</h2>
          <p>Neuf (Scellé) 80%</p>
          <div class="gauge"><span style="width: 80%"></span></div>
          <p>Occasion (A+) 20%</p>
          <div class="gauge"><span style="width: 20%"></span></div>
        </div>
        <div class="card">
          <h2>Ventes Mobiles Récentes</h2>
          @for (l of d.recent().slice(0, 4); track l.id) {
            <div class="pair line" data-test="recent-line">
              <span class="avatar">{{ (l.produit?.nom ?? '').charAt(0).toUpperCase() }}</span>
              <span class="grow"
                >{{ l.produit?.nom }} <span class="muted">Vendu avec accessoires</span></span
              >
              <span
                ><strong>{{ d.lineTotal(l) }} F</strong> <span class="paid">Encaissé</span></span
              >
            </div>
          }
        </div>
      </div>
    </section>
  `,
  styleUrls: STYLES,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TelephonieDashboardComponent implements OnInit {
  protected readonly d = inject(NatureDashboardState);
  ngOnInit(): void {
    this.d.load(true);
  }
}

/** The bookshop's home. */
@Component({
  selector: 'app-librairie-dashboard',
  providers: [NatureDashboardState],
  template: `
    @let s = d.summary();
    <section data-screen="app-librairie-dashboard">
      <header class="hero">
        <h1>Gestion <em>Librairie</em></h1>
        <p class="subtitle">Gérez vos auteurs, ISBN et collections littéraires.</p>
      </header>
      <div class="grid">
        <div class="tile card">
          <span>Titres</span><strong data-test="product-count">{{ s.produit_count }}</strong
          ><span class="muted"> Référencés </span>
        </div>
        <div class="tile card">
          <span>Inventaire</span><strong>{{ d.money(s.total_stock) }} F</strong>
        </div>
        <div class="tile card">
          <strong>Zoom sur les <em>Auteurs</em></strong>
        </div>
      </div>
      <div class="card">
        <h2>Nouveautés &amp; Ventes Récentes</h2>
        <table>
          <thead>
            <tr>
              <th>Ouvrage</th>
              <th>Stock</th>
              <th>Prix</th>
            </tr>
          </thead>
          <tbody>
            @for (l of d.recent().slice(0, 5); track l.id) {
              <tr data-test="recent-line">
                <td>
                  <strong>{{ l.produit?.nom }}</strong>
                  <div class="muted">ISBN: {{ l.produit?.config?.isbn || 'Non renseigné' }}</div>
                </td>
                <td>{{ l.quantite ?? 0 }} exp.</td>
                <td>{{ d.lineTotal(l) }} F</td>
              </tr>
            }
          </tbody>
        </table>
      </div>
    </section>
  `,
  styleUrls: STYLES,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class LibrairieDashboardComponent implements OnInit {
  protected readonly d = inject(NatureDashboardState);
  ngOnInit(): void {
    this.d.load(false);
  }
}
