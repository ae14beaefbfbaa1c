import { ChangeDetectionStrategy, Component, ViewEncapsulation, input } from '@angular/core';

import { grouped, groupedQuantity } from '../../shared/amounts';
import { documentDate, type Transfer, type TransferDetail } from './transfer-model';

/** The document's body, the same for the screen, the A4 page and the 80 mm ticket. */
@Component({
  selector: 'app-transfer-document',
  template: `
    @let t = transfer();
    @let when = date(t.date_transfert);
    <div class="td-doc" [class.td-ticket]="format() === 'ticket'" data-test="transfer-document">
      @if (format() !== 'screen') {
        <h2>
          {{ t.direction === 'sortant' ? "BORDEREAU D'EXPÉDITION" : 'BORDEREAU DE RÉCEPTION' }}
        </h2>
      }
      <h3>Bordereau de Transfert Inter-Boutiques</h3>
      <p class="td-muted">Document officiel de mouvement de stock</p>
      <p>
        <strong>{{ t.numero_transfert }}</strong> — Date: {{ when.day }} {{ when.time }}
      </p>
      <p><strong>Statut : Validé &amp; Exécuté</strong></p>

      <div class="td-parties">
        <div>
          <h4>Boutique Source (Expéditeur)</h4>
          <p>{{ t.boutique_source?.nom || 'Boutique Principale' }}</p>
          <p>{{ t.boutique_source?.adresse || 'Non spécifié' }}</p>
          <p>Tel: {{ t.boutique_source?.telephone || '—' }}</p>
          <p>Émis par : {{ t.auteur?.name || 'Administrateur' }}</p>
        </div>
        <div>
          <h4>Boutique Cible (Destinataire)</h4>
          <p>{{ t.boutique_dest?.nom || 'Boutique Cible' }}</p>
          <p>{{ t.boutique_dest?.adresse || 'Non spécifié' }}</p>
          <p>Tel: {{ t.boutique_dest?.telephone || '—' }}</p>
          <p>
            Direction :
            {{ t.direction === 'sortant' ? 'Expédition sortante' : 'Réception entrante' }}
          </p>
        </div>
      </div>

      <table class="td-lines">
        <thead>
          <tr>
            <th>#</th>
            <th>Désignation de l'Article</th>
            <th>Référence</th>
            <th>Quantité</th>
            @if (financial()) {
              <th>Prix Achat</th>
            }
            <th>Prix Public</th>
            @if (financial()) {
              <th>Total Valorisation</th>
            }
          </tr>
        </thead>
        <tbody>
          @for (d of t.details ?? []; track $index; let i = $index) {
            <tr>
              <td>{{ i + 1 }}</td>
              <td>{{ d.produit?.nom || 'Article #' + d.produit_id }}</td>
              <td>{{ d.produit?.reference || '—' }}</td>
              <td>{{ qty(d.quantite) }}</td>
              @if (financial()) {
                <td>{{ money(d.prix_achat ?? 0) }} F</td>
              }
              <td>{{ money(d.prix_vente ?? 0) }} F</td>
              @if (financial()) {
                <td>{{ money(lineValue(d)) }} F</td>
              }
            </tr>
          }
        </tbody>
      </table>

      <div class="td-foot">
        @if (t.note) {
          <p><strong>Instructions / Note :</strong> {{ t.note }}</p>
        }
        <p>Total Références: {{ t.details?.length || t.total_articles || 0 }}</p>
        <p>Total Articles: {{ qty(t.total_quantite ?? 0) }} unités</p>
        @if (financial()) {
          <p>Valeur Globale: {{ money(t.valeur_totale ?? 0) }} F</p>
        }
      </div>
      <div class="td-signatures">
        <div>
          <strong>Visa / Signature Expéditeur</strong>
          <p class="td-muted">Date &amp; Heure d'envoi</p>
        </div>
        <div>
          <strong>Visa / Signature Réceptionnaire</strong>
          <p class="td-muted">Date &amp; Heure de réception avec vérification du colis</p>
        </div>
      </div>
    </div>
  `,
  styleUrl: './transfer-document.css',
  encapsulation: ViewEncapsulation.None,
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TransferDocument {
  readonly transfer = input.required<Transfer>();
  readonly financial = input(false);
  readonly format = input<'screen' | 'a4' | 'ticket'>('screen');

  protected readonly money = grouped;
  protected readonly qty = groupedQuantity;
  protected readonly date = documentDate;
  protected lineValue(d: TransferDetail): number {
    return (d.prix_achat ?? 0) * d.quantite;
  }
}
