import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, OnInit, inject, signal } from '@angular/core';
import { FormControl, FormGroup, ReactiveFormsModule } from '@angular/forms';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { BusyService } from '../../../core/feedback/busy.service';
import { FiscalYearService, type FiscalYear } from '../fiscal-year.service';

/** The year typed in the field, or null when it holds none. */
export function typedYear(value: unknown): number | null {
  if (value === null || value === undefined || String(value).trim() === '') return null;
  const year = Number(value);
  return Number.isInteger(year) ? year : null;
}

/** The shop's fiscal years: open a new one, close or reopen, delete. */
@Component({
  selector: 'app-annee-create',
  imports: [ReactiveFormsModule, DatePipe],
  templateUrl: './annee-create.html',
  styleUrl: './annee-create.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class AnneeCreate implements OnInit {
  private readonly years = inject(FiscalYearService);
  private readonly toasts = inject(ToastrService);
  private readonly busy = inject(BusyService);

  protected readonly list = signal<readonly FiscalYear[]>([]);
  protected readonly deleting = signal<FiscalYear | null>(null);
  protected readonly yearForm = new FormGroup({
    annee: new FormControl<number | null>(new Date().getFullYear()),
  });

  ngOnInit(): void {
    this.loadYears();
  }

  private loadYears(): void {
    this.busy.show('Chargement des périodes...');
    this.years
      .getYears()
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: (years) => this.list.set(years),
        error: (failure: unknown) => console.error('Chargement des périodes impossible', failure),
      });
  }

  protected addYear(): void {
    const annee = typedYear(this.yearForm.controls.annee.value);
    if (annee === null) return;
    this.years.addYear(annee).subscribe({
      next: () => {
        this.toasts.success('Année ajoutée avec succès', 'Succès');
        this.loadYears();
      },
      error: () => this.toasts.error("Erreur lors de l'ajout", 'Erreur'),
    });
  }

  protected toggleYear(year: FiscalYear): void {
    this.years.toggleYear(year.id).subscribe({
      next: () => {
        this.toasts.success('Statut mis à jour', 'Succès');
        this.loadYears();
      },
      error: () => this.toasts.error('Erreur lors de la mise à jour', 'Erreur'),
    });
  }

  protected confirmDelete(): void {
    const year = this.deleting();
    this.deleting.set(null);
    if (!year) return;
    this.years.deleteYear(year.id).subscribe({
      next: () => {
        this.toasts.success('Exercice annuel supprimé avec succès', 'Succès');
        this.loadYears();
      },
      error: () => this.toasts.error("Erreur lors de la suppression de l'exercice", 'Erreur'),
    });
  }
}
