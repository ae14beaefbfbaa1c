import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  OnInit,
  ViewContainerRef,
  computed,
  inject,
  outputBinding,
  signal,
  viewChild,
  type ComponentRef,
} from '@angular/core';
import { takeUntilDestroyed, toSignal } from '@angular/core/rxjs-interop';
import { NavigationEnd, Router, RouterLink, RouterOutlet } from '@angular/router';
import { filter } from 'rxjs';

import { DataService, type CurrentBoutique } from '../../data/data.service';
import { BusyService } from '../../feedback/busy.service';
import { HostBridge } from '../../host/host-bridge.service';
import { UpdateCheck } from '../../host/update-check.service';
import { NetworkMonitor } from '../../network/network-monitor';
import { Synchroniser } from '../../offline/synchroniser.service';
import { GlobalSearch } from '../../search/global-search/global-search';
import { AuthService } from '../../session/auth.service';
import { hasPermission, isPlainObject, roleLabel, type PermissionKey } from '../../session/roles';
import { StorageKeys, localStore } from '../../session/storage-keys';
import { NatureLoader } from '../../shop/nature-loader.service';
import { ShopDirectory } from '../../shop/shop-directory.service';
import { natureLink } from '../../shop/nature-link';
import { MenuBarState } from '../menu/menu-bar-state';
import type { MenuContext } from '../menu/menu-model';
import { groupForAddress, visibleSideMenu, type SideGroupKey } from '../menu/side-menu';
import { visibleTitleBarMenu, type BarMenuKey } from '../menu/title-bar-menu';
import { ShellFooter } from '../shell-footer/shell-footer';
import { BACKUP_DIALOG, type ShellDialog } from '../shell-dialog';
import { shopColour, syncButtonText, userInitial, type ShellUser } from '../shell-values';
import { SideMenu } from '../side-menu/side-menu';
import { ThemeModeService, type ThemeMode } from '../theme/theme-mode.service';
import { TitleBarMenus } from '../title-bar-menus/title-bar-menus';

/** The theme menu's choices. */
const THEME_CHOICES: readonly {
  readonly mode: ThemeMode;
  readonly label: string;
  readonly icon: string;
}[] = [
  { mode: 'auto', label: 'Système (Auto)', icon: 'brightness_auto' },
  { mode: 'dark', label: 'Mode Sombre', icon: 'dark_mode' },
  { mode: 'light', label: 'Mode Clair', icon: 'light_mode' },
];

/**
 * The application shell: title bar, side menu (or its title-bar menus while
 * detached), the screens, and the footer. It follows the current shop, the
 * signed-in user, the connection and the offline queue.
 */
@Component({
  selector: 'app-accueil',
  imports: [RouterOutlet, RouterLink, SideMenu, TitleBarMenus, ShellFooter, GlobalSearch],
  templateUrl: './accueil.html',
  styleUrl: './accueil.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
  host: {
    '(click)': 'closeMenus()',
    '(document:keydown)': 'handleShortcut($event)',
  },
})
export class Accueil implements OnInit {
  private readonly auth = inject(AuthService);
  private readonly data = inject(DataService);
  private readonly loader = inject(NatureLoader);
  private readonly shops = inject(ShopDirectory);
  private readonly router = inject(Router);
  private readonly busy = inject(BusyService);
  private readonly host = inject(HostBridge);
  private readonly updates = inject(UpdateCheck);
  private readonly network = inject(NetworkMonitor);
  private readonly sync = inject(Synchroniser);
  private readonly destroyRef = inject(DestroyRef);
  protected readonly theme = inject(ThemeModeService);

  protected readonly themeChoices = THEME_CHOICES;
  protected readonly bar = new MenuBarState<BarMenuKey>();

  protected readonly collapsed = signal(false);
  protected readonly hidden = signal(false);
  protected readonly openGroup = signal<SideGroupKey | null>(null);
  protected readonly profileOpen = signal(false);
  protected readonly themeOpen = signal(false);
  protected readonly searchOpen = signal(false);
  private readonly backupOpen = signal(false);
  private readonly loadBackupDialog = inject(BACKUP_DIALOG);
  private readonly dialogSlot = viewChild.required('dialogSlot', { read: ViewContainerRef });
  private backupDialog: ComponentRef<ShellDialog> | null = null;
  protected readonly role = signal<string | null>(null);
  protected readonly shopName = signal('');
  protected readonly user = signal<ShellUser | null>(null);
  protected readonly isDesktop = signal(false);
  protected readonly isMac = signal(false);
  protected readonly maximized = signal(false);

  protected readonly online = toSignal(this.network.online$, {
    initialValue: this.network.isOnline(),
  });
  protected readonly pending = toSignal(this.sync.pendingCount$, { initialValue: 0 });
  protected readonly syncing = toSignal(this.sync.syncing$, { initialValue: false });
  private readonly nature = toSignal(this.loader.nature$, { initialValue: null });
  protected readonly record = toSignal(this.loader.boutique$, { initialValue: null });
  /** Follows every store of the permissions: the user read here, the status gate on each navigation. */
  private readonly permissions = toSignal(this.auth.permissions$, {
    initialValue: this.auth.getPermissions(),
  });

  protected readonly natureSlug = computed(() => this.nature()?.slug ?? null);
  private readonly ownRole = computed(() => (this.role() ?? '').toLowerCase());
  protected readonly isAdministrator = computed(
    () => this.ownRole() === 'admin' || this.ownRole() === 'admin1',
  );
  protected readonly roleText = computed(() => roleLabel(this.role()));
  protected readonly initial = computed(() => userInitial(this.user()));
  protected readonly colour = computed(() =>
    shopColour(this.record()?.couleur_principale, localStore.get(StorageKeys.boutiqueAccent)),
  );
  protected readonly syncText = computed(() => syncButtonText(this.pending(), this.syncing()));
  protected readonly shortcut = computed(() => (this.isMac() ? '⌘K' : 'Ctrl K'));

  private readonly menuContext = computed<MenuContext>(() => {
    const role = this.role();
    const permissions = this.permissions();
    return {
      role,
      nature: this.natureSlug(),
      can: (key: PermissionKey) => hasPermission(role, permissions, key),
    };
  });
  protected readonly sideItems = computed(() => visibleSideMenu(this.menuContext()));
  protected readonly barItems = computed(() => visibleTitleBarMenu(this.menuContext()));

  ngOnInit(): void {
    this.detectPlatform();
    this.restoreMenuState();
    this.role.set(this.auth.getRole());
    this.busy.show();
    this.followShop();
    this.loadUser();
    this.followAddress();
    this.sync.start();
    this.busy.hide();
  }

  private detectPlatform(): void {
    this.isDesktop.set(this.host.isHost());
    this.isMac.set(this.host.isMac());
    const root = globalThis.document?.documentElement;
    root?.classList.toggle('tb-desktop', this.isDesktop());
    root?.classList.toggle('tb-mac', this.isMac());
    if (this.isDesktop()) void this.host.isMaximized().then((max) => this.maximized.set(max));
  }

  private restoreMenuState(): void {
    const hidden = localStore.get(StorageKeys.sidebarHidden);
    const collapsed = localStore.get(StorageKeys.sidebarCollapsed);
    if (hidden !== null) this.hidden.set(hidden === 'true');
    if (collapsed !== null) this.collapsed.set(collapsed === 'true');
  }

  private followShop(): void {
    this.data.boutique$
      .pipe(takeUntilDestroyed(this.destroyRef))
      .subscribe((shop) => this.showShop(shop));
  }

  private showShop(shop: CurrentBoutique): void {
    this.shopName.set(shop.nom ?? '');
    if (!shop.id) {
      this.loader.resetNature();
      return;
    }
    const id = shop.id;
    this.loader.loadNature(id).subscribe();
    if (!shop.nom) {
      this.shops.readShopName(id).subscribe({
        next: (nom) => {
          if (nom && this.data.getCurrentBoutique().id === id) this.data.setBoutique(id, nom);
        },
        error: () => undefined,
      });
    }
  }

  private loadUser(): void {
    const id = this.auth.getUserId();
    if (!id) return;
    this.auth
      .readUser<ShellUser>(id)
      .pipe(takeUntilDestroyed(this.destroyRef))
      .subscribe({
        next: (answer) => {
          if (!answer || typeof answer !== 'object') return;
          this.user.set(answer);
          if (isPlainObject(answer.permissions)) this.auth.setPermissions(answer.permissions);
        },
        error: () => undefined,
      });
  }

  private followAddress(): void {
    this.openGroupFor(this.router.url);
    this.router.events
      .pipe(
        filter((event): event is NavigationEnd => event instanceof NavigationEnd),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe((event) => this.openGroupFor(event.urlAfterRedirects));
  }

  /** Opens the group of an address; nothing is closed by this rule. */
  private openGroupFor(address: string): void {
    const group = groupForAddress(address);
    if (group) this.openGroup.set(group);
  }

  // ---- Side menu ------------------------------------------------------------

  protected toggleGroup(key: SideGroupKey): void {
    this.openGroup.update((open) => (open === key ? null : key));
    this.profileOpen.set(false);
  }

  protected toggleCollapsed(): void {
    if (this.hidden()) {
      this.hidden.set(false);
      localStore.set(StorageKeys.sidebarHidden, 'false');
      return;
    }
    this.collapsed.update((c) => !c);
    localStore.set(StorageKeys.sidebarCollapsed, String(this.collapsed()));
  }

  protected toggleHidden(): void {
    this.hidden.update((h) => !h);
    localStore.set(StorageKeys.sidebarHidden, String(this.hidden()));
    this.bar.close();
  }

  // ---- Title-bar panels -------------------------------------------------------

  /** Any click in the shell closes the profile, theme and title-bar menus. */
  protected closeMenus(): void {
    this.profileOpen.set(false);
    this.themeOpen.set(false);
    this.bar.close();
  }

  protected barMenuClicked(): void {
    this.profileOpen.set(false);
    this.themeOpen.set(false);
  }

  protected toggleProfile(event: Event): void {
    event.stopPropagation();
    const open = !this.profileOpen();
    this.closeMenus();
    this.profileOpen.set(open);
  }

  protected toggleTheme(event: Event): void {
    event.stopPropagation();
    const open = !this.themeOpen();
    this.closeMenus();
    this.themeOpen.set(open);
  }

  protected chooseTheme(mode: ThemeMode): void {
    this.theme.setMode(mode);
    this.themeOpen.set(false);
  }

  protected handleShortcut(event: KeyboardEvent): void {
    if ((event.ctrlKey || event.metaKey) && event.key?.toLowerCase() === 'k') {
      event.preventDefault();
      this.toggleSearch();
    }
  }

  protected toggleSearch(event?: Event): void {
    event?.stopPropagation();
    const open = !this.searchOpen();
    if (open) this.closeMenus();
    this.searchOpen.set(open);
  }

  protected openBackup(): void {
    this.bar.close();
    if (this.backupOpen()) return;
    this.backupOpen.set(true);
    void this.showBackupDialog();
  }

  /** The dialog's code loads the first time it opens. */
  private async showBackupDialog(): Promise<void> {
    const dialog = this.loadBackupDialog === null ? null : await this.loadBackupDialog();
    if (dialog === null) {
      this.backupOpen.set(false);
      return;
    }
    if (!this.backupOpen() || this.backupDialog !== null) return;
    this.backupDialog = this.dialogSlot().createComponent(dialog, {
      bindings: [outputBinding('closed', () => this.closeBackup())],
    });
  }

  private closeBackup(): void {
    this.backupDialog?.destroy();
    this.backupDialog = null;
    this.backupOpen.set(false);
  }

  // ---- Session and shop -------------------------------------------------------

  protected profileLink(): string {
    return natureLink('profils', this.natureSlug());
  }

  /** Administrators only: leave this shop for the selection portal. */
  protected switchShop(): void {
    if (!this.isAdministrator()) return;
    this.profileOpen.set(false);
    this.themeOpen.set(false);
    this.data.clearBoutique();
    this.shopName.set('');
    this.loader.resetNature();
    void this.router.navigateByUrl('/admin/select-boutique');
  }

  protected checkUpdates(): void {
    this.profileOpen.set(false);
    void this.updates.checkOnDemand();
  }

  protected signOut(): void {
    this.profileOpen.set(false);
    void this.auth.signOut();
  }

  protected syncNow(event: Event): void {
    event.stopPropagation();
    void this.sync.syncNow(false);
  }

  // ---- Desktop window ---------------------------------------------------------

  protected minimize(): void {
    void this.host.minimize();
  }

  protected async toggleMaximize(): Promise<void> {
    if (this.maximized()) await this.host.unmaximize();
    else await this.host.maximize();
    this.maximized.set(await this.host.isMaximized());
  }

  protected closeWindow(): void {
    void this.host.close();
  }
}
