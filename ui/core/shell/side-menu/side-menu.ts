import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, input, output } from '@angular/core';
import { RouterLink, RouterLinkActive } from '@angular/router';

import { targetAddress, type MenuLink } from '../menu/menu-model';
import type { SideGroupKey, SideItem } from '../menu/side-menu';

/** The docked side menu: labels, links and accordion groups, and its foot. */
@Component({
  selector: 'app-side-menu',
  imports: [NgTemplateOutlet, RouterLink, RouterLinkActive],
  templateUrl: './side-menu.html',
  styleUrl: './side-menu.css',
  host: { '[class.collapsed]': 'collapsed()' },
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class SideMenu {
  readonly items = input.required<readonly SideItem[]>();
  readonly openGroup = input<SideGroupKey | null>(null);
  readonly collapsed = input(false);
  readonly nature = input<string | null>(null);
  readonly shopName = input('');
  readonly shopColour = input<string | null>(null);
  readonly canSwitchShop = input(false);

  readonly toggleGroup = output<SideGroupKey>();
  readonly openBackup = output<void>();
  readonly switchShop = output<void>();
  readonly detach = output<void>();

  protected address(entry: MenuLink): string | null {
    return targetAddress(entry.target, this.nature());
  }
}
