import { ChangeDetectionStrategy, Component, OnInit, inject } from '@angular/core';
import { RouterOutlet } from '@angular/router';
import { NgxSpinnerComponent } from 'ngx-spinner';

import { BusyService } from '../feedback/busy.service';
import { UpdateCheck } from '../host/update-check.service';
import { NetworkMonitor } from '../network/network-monitor';
import { Synchroniser } from '../offline/synchroniser.service';
import { DialogScrollLock } from './dialog-scroll-lock';

/**
 * Root of the interface: the router outlet and the shared busy overlay.
 * At start it checks for an update inside the desktop host, tells an
 * offline device that it is offline, starts the offline synchroniser and
 * the dialog scroll lock.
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
  private readonly updates = inject(UpdateCheck);
  private readonly network = inject(NetworkMonitor);
  private readonly synchroniser = inject(Synchroniser);
  private readonly scrollLock = inject(DialogScrollLock);

  ngOnInit(): void {
    void this.updates.checkAtStart();
    this.network.checkInitialStatus();
    this.synchroniser.start();
    this.scrollLock.start();
  }
}
