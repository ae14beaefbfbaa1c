import { ChangeDetectionStrategy, Component, OnInit, inject } from '@angular/core';
import { RouterOutlet } from '@angular/router';
import { NgxSpinnerComponent } from 'ngx-spinner';

import { BusyService } from '../feedback/busy.service';
import { DialogScrollLock } from './dialog-scroll-lock';

/**
 * Root of the interface: the router outlet and the shared busy overlay.
 * Its start duties are the update check inside the desktop host and the
 * first connection check (both come with their own services) and the
 * dialog scroll lock.
 */
@Component({
  selector: 'app-root',
  imports: [RouterOutlet, NgxSpinnerComponent],
  templateUrl: './app.html',
  styleUrl: './app.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class App implements OnInit {
  protected readonly busy = inject(BusyService);
  private readonly scrollLock = inject(DialogScrollLock);

  ngOnInit(): void {
    this.scrollLock.start();
  }
}
