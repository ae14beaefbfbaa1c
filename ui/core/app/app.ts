import { ChangeDetectionStrategy, Component } from '@angular/core';
import { RouterOutlet } from '@angular/router';
import { NgxSpinnerComponent } from 'ngx-spinner';

/**
 * Root of the interface. Until the session and shell screens arrive it shows
 * a start screen behind the router outlet.
 */
@Component({
  selector: 'app-root',
  imports: [RouterOutlet, NgxSpinnerComponent],
  templateUrl: './app.html',
  styleUrl: './app.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class App {
  protected readonly title = 'Tobaro';
  protected readonly subtitle = 'Logiciel de gestion de boutique professionnel';
}
