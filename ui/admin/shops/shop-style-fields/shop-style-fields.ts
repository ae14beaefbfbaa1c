import { ChangeDetectionStrategy, Component, inject, input } from '@angular/core';
import { FormGroup, ReactiveFormsModule } from '@angular/forms';
import { ToastrService } from 'ngx-toastr';

import { logoRefusal } from '../logo-check';
import type { ShopControls } from '../shop-form-group';

/** The print formats, with the names the format cards show. */
const PRINT_FORMATS = [
  { value: '80mm', label: 'Ticket Caisse (80mm)' },
  { value: 'A4', label: 'Facture A4 Standard' },
  { value: 'A5', label: 'Format A5 Compact' },
] as const;

/** The currency presets: the value stored and the label of its button. */
const CURRENCY_PRESETS = [
  { value: 'FCFA', label: 'FCFA' },
  { value: 'EUR', label: 'EUR (€)' },
  { value: 'USD', label: 'USD ($)' },
  { value: 'GNF', label: 'GNF' },
  { value: 'XOF', label: 'XOF' },
] as const;

const ACCENT_PRESETS = [
  '#6b3afd',
  '#10b981',
  '#0284c7',
  '#7c3aed',
  '#d97706',
  '#e11d48',
  '#334155',
] as const;
const SECONDARY_PRESETS = [
  '#10b981',
  '#059669',
  '#38bdf8',
  '#f59e0b',
  '#7f4bfe',
  '#64748b',
  '#0f172a',
] as const;

/** The words under each format card, by form. */
const FORMAT_HINTS = {
  full: {
    '80mm': 'Imprimante thermique POS',
    A4: 'Grand format bureautique',
    A5: 'Demi-page économique',
  },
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

  protected choose(
    field: 'format_facture' | 'devise' | 'couleur_principale' | 'couleur_secondaire',
    value: string,
  ): void {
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
