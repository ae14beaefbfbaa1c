import { ChangeDetectionStrategy, Component, OnInit, inject, signal } from '@angular/core';
import { FormBuilder, ReactiveFormsModule, Validators } from '@angular/forms';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { BusyService } from '../../../core/feedback/busy.service';
import type { Nature } from '../../../core/shop/nature';
import { NaturesService, type NatureForm } from '../../../core/shop/natures.service';
import { failureText } from '../../failure-text';
import { unitsFromText, unitsToText } from '../units-text';

/** The business types shops can have: list, add, edit, delete. */
@Component({
  selector: 'app-nature-management',
  imports: [ReactiveFormsModule],
  templateUrl: './nature-management.html',
  styleUrl: './nature-management.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class NatureManagement implements OnInit {
  private readonly natures = inject(NaturesService);
  private readonly toasts = inject(ToastrService);
  private readonly busy = inject(BusyService);

  protected readonly list = signal<readonly Nature[]>([]);
  /** The form: closed (undefined), a new nature (null) or the nature being edited. */
  protected readonly formFor = signal<Nature | null | undefined>(undefined);
  protected readonly deleting = signal<Nature | null>(null);
  protected readonly form = inject(FormBuilder).nonNullable.group({
    name: ['', Validators.required],
    description: [''],
    units: ['unité', Validators.required],
    is_active: [true],
  });
  protected readonly unitsText = unitsToText;

  ngOnInit(): void {
    this.loadNatures();
  }

  private loadNatures(): void {
    this.busy.show('Gestion des Natures...');
    this.natures
      .getAllNatures()
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: (natures) => this.list.set(natures),
        error: () => this.toasts.error('Erreur lors du chargement des natures', 'Erreur'),
      });
  }

  protected openNew(): void {
    this.form.reset({ name: '', description: '', units: 'unité', is_active: true });
    this.formFor.set(null);
  }

  protected openEdit(nature: Nature): void {
    this.form.reset({
      name: nature.name ?? '',
      description: nature.description ?? '',
      units: unitsToText(nature.config?.units),
      is_active: nature.is_active !== false,
    });
    this.formFor.set(nature);
  }

  protected closeForm(): void {
    this.formFor.set(undefined);
  }

  protected save(): void {
    if (this.form.invalid) return;
    const value = this.form.getRawValue();
    const body: NatureForm = {
      name: value.name,
      description: value.description,
      is_active: value.is_active,
      config: { units: unitsFromText(value.units) },
    };
    const edited = this.formFor();
    const call = edited
      ? this.natures.updateNature(edited.id, body)
      : this.natures.createNature(body);
    call.subscribe({
      next: () => {
        this.toasts.success(`Nature ${edited ? 'modifiée' : 'créée'} avec succès`, 'Succès');
        this.closeForm();
        this.loadNatures();
      },
      error: () => this.toasts.error("Erreur lors de l'enregistrement", 'Erreur'),
    });
  }

  protected confirmDelete(): void {
    const nature = this.deleting();
    this.deleting.set(null);
    if (!nature) return;
    this.natures.deleteNature(nature.id).subscribe({
      next: () => {
        this.toasts.success('Nature supprimée', 'Succès');
        this.loadNatures();
      },
      error: (failure: unknown) =>
        this.toasts.error(
          failureText(failure, 'Erreur lors de la suppression', ['error']),
          'Erreur',
        ),
    });
  }
}
