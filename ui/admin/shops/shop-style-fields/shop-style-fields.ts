import { ChangeDetectionStrategy, Component, inject, input } from '@angular/core';
import { FormGroup, ReactiveFormsModule } from '@angular/forms';
import { ToastrService } from 'ngx-toastr';

import { logoRefusal } from '../logo-check';
import type { ShopControls } from '../shop-form-group';
import { ACCENT_PRESETS, CURRENCY_PRESETS, PRINT_FORMATS, SECONDARY_PRESETS } from '../shop-form-values';

/** The words under each format card, by form. */
const FORMAT_HINTS = {
  full: { '80mm': 'Imprimante thermique POS', A4: 'Grand format bureautique', A5: 'Demi-page économique' },
  short: { '80mm': 'Thermique POS', A4: 'Bureautique', A5: 'Économique' },
} as const;

/**
 * The invoice style of a shop, shared by the shop form and the
 * initialisation: print format, currency, logo and the two colours.
 */
@Component({
  selector: 'app-shop-style-fields',
  imports: [ReactiveFormsModule],
  templateUrl: './shop-style-fields.html',
  styleUrl: './shop-style-fields.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ShopStyleFields {
  private readonly toasts = inject(ToastrService);

  readonly group = input.required<FormGroup<ShopControls>>();
  /** Which words the format cards carry. */
  readonly hints = input<'full' | 'short'>('full');

  protected readonly formats = PRINT_FORMATS;
  protected readonly currencies = CURRENCY_PRESETS;
  protected readonly accents = ACCENT_PRESETS;
  protected readonly secondaries = SECONDARY_PRESETS;

  protected hint(format: (typeof PRINT_FORMATS)[number]['value']): string {
    return FORMAT_HINTS[this.hints()][format];
  }

  protected choose(field: 'format_facture' | 'devise' | 'couleur_principale' | 'couleur_secondaire', value: string): void {
    const control = this.group().controls[field];
    control.setValue(value);
    control.markAsDirty();
  }

  /** Checks the chosen file, then reads it into the logo as a data address. */
  protected pickLogo(event: Event): void {
    const picker = event.target as HTMLInputElement;
    const file = picker.files?.[0];
    picker.value = '';
    if (!file) return;
    const refusal = logoRefusal(file);
    if (refusal) {
      this.toasts.warning(refusal.message, refusal.title);
      return;
    }
    const reader = new FileReader();
    reader.onload = () => {
      if (typeof reader.result === 'string') this.setLogo(reader.result);
    };
    reader.readAsDataURL(file);
  }

  private setLogo(address: string): void {
    const logo = this.group().controls.logo;
    logo.setValue(address);
    logo.markAsDirty();
  }

  protected removeLogo(): void {
    this.group().controls.logo.setValue('');
  }
}
