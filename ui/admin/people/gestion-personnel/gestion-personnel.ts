import { ChangeDetectionStrategy, Component, OnInit, inject, signal } from '@angular/core';
import { RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { BusyService } from '../../../core/feedback/busy.service';
import { AuthService } from '../../../core/session/auth.service';
import { StaffService } from '../staff.service';
import {
  initialOf,
  isAdministrator,
  permissionLabels,
  staffCount,
  visibleStaff,
  type UserRecord,
} from '../staff-rules';

/** The screen's texts whose surrounding blanks belong to them. */
const TEXTS = { refresh: ' Rafraîchir ', cancel: ' Annuler ' } as const;

/** The question before an account is deleted, naming it. */
function deletePrompt(user: UserRecord): string {
  return ` Êtes-vous sûr de vouloir supprimer définitivement le compte de ${user.name ?? ''} (${user.email ?? ''}) ? Cette action est irréversible. `;
}

/** The shop's accounts: block, unblock and delete them; the administrators add new ones. */
@Component({
  selector: 'app-gestion-personnel',
  imports: [RouterLink],
  templateUrl: './gestion-personnel.html',
  styleUrls: ['../../../shared/screens.css', '../people.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class GestionPersonnel implements OnInit {
  private readonly staff = inject(StaffService);
  private readonly auth = inject(AuthService);
  private readonly busy = inject(BusyService);
  private readonly toasts = inject(ToastrService);

  private readonly role = this.auth.getRole();
  protected readonly canCreate = isAdministrator(this.role);
  protected readonly users = signal<UserRecord[]>([]);
  /** The account awaiting the delete confirmation. */
  protected readonly deleting = signal<UserRecord | null>(null);
  protected readonly count = staffCount;
  protected readonly initial = initialOf;
  protected readonly labels = permissionLabels;
  protected readonly texts = TEXTS;
  protected readonly deletePrompt = deletePrompt;
  /** The accounts whose status change is on its way. */
  private readonly switching = new Set<string>();

  ngOnInit(): void {
    this.loadUsers();
  }

  protected loadUsers(): void {
    this.busy.show();
    this.staff
      .listUsers()
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: (answer) => this.users.set(visibleStaff(answer, this.role, this.auth.getUserId())),
        error: () => this.toasts.error('Erreur lors de la récupération des utilisateurs', 'Erreur'),
      });
  }

  /** Blocks an active account, unblocks a blocked one; a second click while the first runs does nothing. */
  protected toggleStatus(user: UserRecord): void {
    const id = String(user.id);
    if (this.switching.has(id)) return;
    this.switching.add(id);
    this.staff
      .setStatus(user.id, user.is_active === false)
      .pipe(finalize(() => this.switching.delete(id)))
      .subscribe({
        next: (answer) => {
          const message = answer?.message;
          if (typeof message === 'string' && message !== '') this.toasts.success(message, 'Succès');
          this.loadUsers();
        },
        error: () => this.toasts.error('Erreur lors de la mise à jour du statut', 'Erreur'),
      });
  }

  protected confirmDelete(): void {
    const user = this.deleting();
    this.deleting.set(null);
    if (user === null) return;
    this.staff.deleteUser(user.id).subscribe({
      next: () => {
        this.toasts.success('Compte utilisateur supprimé avec succès', 'Succès');
        this.loadUsers();
      },
      error: () => this.toasts.error('Erreur lors de la suppression du compte', 'Erreur'),
    });
  }
}
