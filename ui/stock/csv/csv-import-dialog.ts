import { ChangeDetectionStrategy, Component, inject, input, output, signal } from '@angular/core';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { saveFile } from '../../core/documents/save-file';
import { ProductService } from '../catalogue/product.service';
import type { CategoryRecord } from '../../shared/product-record';
import { CSV_TYPE } from './csv-writer';
import {
  IMPORT_HEADER,
  TEMPLATE_FILE_NAME,
  checkImportFile,
  importTemplate,
  looksLikeCsv,
  type ImportCheck,
} from './import-file';

function bodyText(failure: unknown, key: 'message' | 'error'): string | undefined {
  const body = (failure as { error?: unknown } | null)?.error;
  const value = (body as Record<string, unknown> | null)?.[key];
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** Adds or updates products from a semicolon CSV file the user filled. */
@Component({
  selector: 'app-csv-import-dialog',
  template: `
    <div class="overlay">
      <div class="dialog" role="dialog" aria-labelledby="import-title" data-test="import-dialog">
        <div class="head">
          <div>
            <h2 id="import-title">Importation Groupée CSV</h2>
            <p class="muted">Ajoutez ou actualisez vos produits rapidement via fichier CSV</p>
          </div>
          <button type="button" class="btn small" aria-label="Fermer" (click)="closed.emit()">
            ×
          </button>
        </div>
        <p><strong>Structure attendue (Point-virgule ';')</strong></p>
        <code>{{ header }}</code>
        <div class="actions">
          <button type="button" class="btn small" (click)="downloadTemplate()">
            Télécharger le modèle CSV
          </button>
        </div>

        <label for="import-category">1. Catégorie d'affectation *</label>
        <p class="muted">Rattachement par défaut</p>
        <select
          id="import-category"
          class="field"
          [value]="categoryId() ?? ''"
          (change)="chooseCategory($any($event.target).value)"
        >
          <option value="">Sélectionner la catégorie...</option>
          @for (c of categories(); track c.id) {
            <option [value]="c.id">{{ c.nom }}</option>
          }
        </select>

        <label for="import-file">2. Fichier CSV des articles *</label>
        @if (file(); as f) {
          <p data-test="import-file-name">
            <strong>{{ f.name }}</strong> — {{ sizeKo(f.size) }} Ko • Fichier CSV sélectionné
            <button type="button" class="btn small" (click)="picker.click()">Changer</button>
            <button type="button" class="btn small" aria-label="Retirer" (click)="clearFile()">
              ×
            </button>
          </p>
        } @else {
          <div class="dropzone" (dragover)="$event.preventDefault()" (drop)="dropped($event)">
            Glissez-déposez votre fichier ici, ou
            <button type="button" class="link" (click)="picker.click()">parcourez</button>
            <div class="muted">Format .csv • Séparateur point-virgule (;)</div>
          </div>
        }
        <input
          #picker
          id="import-file"
          type="file"
          accept=".csv,text/csv"
          hidden
          (change)="picked($any($event.target))"
        />

        @if (check(); as c) {
          @if (c.valid) {
            <p data-test="import-check">
              Structure CSV conforme • {{ c.count }} article(s) détecté(s)
              <span class="badge">VALIDE</span>
            </p>
            @if (c.preview.length > 0) {
              <p class="muted">Aperçu des 3 premières lignes</p>
              <table>
                <thead>
                  <tr>
                    <th>Désignation</th>
                    <th>Référence</th>
                    <th>P. Achat</th>
                    <th>P. Vente</th>
                    <th>Qté</th>
                  </tr>
                </thead>
                <tbody>
                  @for (r of c.preview; track $index) {
                    <tr>
                      <td>{{ r.nom }}</td>
                      <td>{{ r.reference }}</td>
                      <td>{{ r.prixAchat }}</td>
                      <td>{{ r.prixVente }}</td>
                      <td>{{ r.quantite }}</td>
                    </tr>
                  }
                </tbody>
              </table>
            }
          } @else {
            <div class="danger-text" data-test="import-check">
              <strong>Format CSV non conforme</strong>
              <p>{{ c.message }}</p>
              <p>
                Vérifiez que le séparateur utilisé est le point-virgule (;) et que toutes les
                colonnes requises sont présentes.
              </p>
            </div>
          }
        }

        <footer>
          <button type="button" class="btn" (click)="closed.emit()">Annuler</button>
          <button
            type="button"
            class="btn primary"
            [disabled]="sending() || !ready()"
            (click)="submit()"
          >
            Lancer l'importation
          </button>
        </footer>
      </div>
    </div>
  `,
  styleUrl: '../../shared/screens.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CsvImportDialog {
  private readonly products = inject(ProductService);
  private readonly toasts = inject(ToastrService);
  private readonly busy = inject(BusyService);

  readonly categories = input.required<readonly CategoryRecord[]>();
  readonly closed = output();
  readonly imported = output();

  protected readonly header = IMPORT_HEADER;
  protected readonly categoryId = signal<number | null>(null);
  protected readonly file = signal<File | null>(null);
  protected readonly check = signal<ImportCheck | null>(null);
  protected readonly sending = signal(false);

  protected ready(): boolean {
    return this.categoryId() !== null && this.file() !== null && this.check()?.valid === true;
  }

  protected sizeKo(bytes: number): string {
    return (bytes / 1024).toFixed(1);
  }

  protected downloadTemplate(): void {
    saveFile(new Blob([importTemplate()], { type: CSV_TYPE }), TEMPLATE_FILE_NAME);
    this.toasts.info(
      "Modèle CSV téléchargé. Remplissez-le sans modifier la ligne d'en-tête.",
      'Modèle CSV',
    );
  }

  protected chooseCategory(value: string): void {
    const id = Number(value);
    this.categoryId.set(value !== '' && Number.isFinite(id) ? id : null);
  }

  protected picked(input: HTMLInputElement): void {
    const chosen = input.files?.[0];
    input.value = '';
    if (chosen) void this.take(chosen);
  }

  protected dropped(event: DragEvent): void {
    event.preventDefault();
    const chosen = event.dataTransfer?.files?.[0];
    if (chosen) void this.take(chosen);
  }

  protected clearFile(): void {
    this.file.set(null);
    this.check.set(null);
  }

  private async take(chosen: File): Promise<void> {
    if (!looksLikeCsv(chosen)) {
      this.toasts.warning('Veuillez sélectionner un fichier au format .csv', 'Format non supporté');
      return;
    }
    this.file.set(chosen);
    this.check.set(checkImportFile(await chosen.text()));
  }

  protected submit(): void {
    const file = this.file();
    const categoryId = this.categoryId();
    if (file === null || categoryId === null) {
      this.toasts.warning(
        'Veuillez sélectionner une catégorie et un fichier CSV valide',
        'Données manquantes',
      );
      return;
    }
    if (this.check()?.valid !== true) {
      this.toasts.error(
        "Le format du fichier CSV n'est pas conforme. Veuillez télécharger le modèle ci-dessus.",
        'Format incorrect',
      );
      return;
    }
    this.sending.set(true);
    this.busy.show();
    this.products
      .importCsv(file, categoryId)
      .pipe(
        finalize(() => {
          this.sending.set(false);
          this.busy.hide();
        }),
      )
      .subscribe({
        next: (answer) => {
          this.toasts.success(answer?.message || 'Importation réussie avec succès !', 'Succès');
          this.imported.emit();
        },
        error: (failure: unknown) => {
          const message = bodyText(failure, 'message') ?? "Échec de l'importation.";
          const error =
            bodyText(failure, 'error') ??
            'Vérifiez que le séparateur utilisé est bien un point-virgule (;).';
          this.toasts.error(`${message} ${error}`, "Erreur d'importation");
        },
      });
  }
}
