import { ChangeDetectionStrategy, Component, input, output } from '@angular/core';
import { RouterLink, RouterLinkActive } from '@angular/router';

import { MenuBarState } from '../menu/menu-bar-state';
import { targetAddress, type MenuLink } from '../menu/menu-model';
import type { BarItem, BarMenuKey } from '../menu/title-bar-menu';

/** The side menu's entries as drop-down menus in the title bar, while it is detached. */
@Component({
  selector: 'app-title-bar-menus',
  imports: [RouterLink, RouterLinkActive],
  templateUrl: './title-bar-menus.html',
  styleUrl: './title-bar-menus.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
  host: { '(mouseenter)': 'state().enter()', '(mouseleave)': 'state().leave()' },
})
export class TitleBarMenus {
  readonly items = input.required<readonly BarItem[]>();
  readonly state = input.required<MenuBarState<BarMenuKey>>();
  readonly nature = input<string | null>(null);

  /** A menu button was clicked (the shell closes its other panels). */
  readonly menuClicked = output<void>();
  readonly openBackup = output<void>();

  protected address(entry: MenuLink): string | null {
    return targetAddress(entry.target, this.nature());
  }

  protected toggle(key: BarMenuKey, event: Event): void {
    event.stopPropagation();
    this.state().toggle(key);
    this.menuClicked.emit();
  }

  protected choose(entry: MenuLink): void {
    this.state().close();
    if (entry.target.kind === 'backup') this.openBackup.emit();
  }
}
