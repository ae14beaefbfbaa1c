import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  OnInit,
  computed,
  inject,
  input,
  signal,
} from '@angular/core';
import { takeUntilDestroyed } from '@angular/core/rxjs-interop';
import { Router } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { saveFile } from '../../core/documents/save-file';
import { StorageKeys, localStore } from '../../core/session/storage-keys';
import { isoDay } from '../../shared/dates';
import { ReportService } from '../report.service';
import { fullDayText, generationRecord, refusalMessage } from '../reports';

/** How long the generator stays after saving the PDF, so the save is seen before leaving. */
const RETURN_DELAY_MS = 1000;

/** "Générer un Rapport Journalier": builds (or rebuilds) a day's report and saves its PDF. */
@Component({
  selector: 'app-rapport-generate',
  templateUrl: './rapport-generate.html',
  styleUrls: ['../../shared/screens.css', '../day.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class RapportGenerate implements OnInit {
  private readonly reports = inject(ReportService);
  private readonly toasts = inject(ToastrService);
  private readonly router = inject(Router);
  private readonly destroyRef = inject(DestroyRef);

  /** The device's clock, for the preset and latest day. */
  readonly now = input<() => Date>(() => new Date());

  protected readonly today = signal('');
  protected readonly day = signal('');
  protected readonly generating = signal(false);
  protected readonly period = computed(() => fullDayText(this.day()).toUpperCase());

  ngOnInit(): void {
    this.today.set(isoDay(this.now()()));
    this.day.set(this.today());
  }

  /**
   * A day after today cannot be chosen: the screen keeps today, and the field
   * shows it again (the day may already be today, which redraws nothing).
   */
  protected setDay(field: HTMLInputElement): void {
    const value = field.value;
    const day = value && value > this.today() ? this.today() : value;
    this.day.set(day);
    if (field.value !== day) field.value = day;
  }

  protected back(): void {
    void this.router.navigate(['/rapports']);
  }

  protected generate(): void {
    if (this.generating()) return;
    const day = this.day();
    if (!day) {
      this.toasts.warning('Veuillez sélectionner une date', 'Attention');
      return;
    }
    this.generating.set(true);
    this.reports
      .generate(generationRecord(day, localStore.get(StorageKeys.boutiqueId)))
      .pipe(takeUntilDestroyed(this.destroyRef))
      .subscribe({
        next: (answer) => {
          this.toasts.success(answer.message || 'Rapport généré avec succès', 'Succès');
          const id = answer.report?.id;
          if (!id) {
            this.generating.set(false);
            this.back();
            return;
          }
          this.reports
            .reportPdf(id)
            .pipe(
              finalize(() => this.generating.set(false)),
              takeUntilDestroyed(this.destroyRef),
            )
            .subscribe({
              next: (pdf) => {
                saveFile(pdf, `rapport-${day}.pdf`);
                setTimeout(() => this.back(), RETURN_DELAY_MS);
              },
              error: () => {
                this.toasts.error(
                  'Rapport généré mais erreur lors du téléchargement automatique',
                  'Erreur',
                );
                this.back();
              },
            });
        },
        error: (failure: unknown) => {
          this.generating.set(false);
          this.toasts.error(
            refusalMessage(failure) ?? 'Erreur lors de la génération du rapport',
            'Erreur',
          );
        },
      });
  }
}
