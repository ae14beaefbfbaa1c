import { Injectable } from '@angular/core';

/** What the desktop host injects into the page before it loads. */
interface HostApi {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    __TOBARO__?: HostApi;
  }
}

/** The word sent in `X-Platform` from inside the desktop host. */
export const HOST_PLATFORM_MARKER = 'tobaro-desktop';

/** What the host's updater offers: the version and the handle of its download. */
export interface UpdateOffer {
  readonly version: string;
  readonly currentVersion?: string;
  readonly date?: string;
  readonly body?: string;
  readonly rid?: number | string;
}

/** The local service's share on the shop's network, as the host reports it. */
export interface NetworkShareState {
  /** False when this installation runs no local service of the host's own. */
  readonly available: boolean;
  readonly shared: boolean;
  /** What the other tills open ("http://192.168.1.20:8001/"); null while the machine has none. */
  readonly address: string | null;
}

const MAIN_WINDOW = { label: 'main' } as const;

function asShareState(answer: unknown): NetworkShareState {
  const a = (answer !== null && typeof answer === 'object' ? answer : {}) as Record<
    string,
    unknown
  >;
  return {
    available: a['available'] === true,
    shared: a['shared'] === true,
    address: typeof a['address'] === 'string' && a['address'] !== '' ? a['address'] : null,
  };
}

/**
 * The page's only door to the desktop host. In a plain browser there is no
 * host: every call does nothing and answers as a browser would.
 */
@Injectable({ providedIn: 'root' })
export class HostBridge {
  private api(): HostApi | undefined {
    const api = globalThis.window?.__TOBARO__;
    return api && typeof api.invoke === 'function' ? api : undefined;
  }

  /** Whether the page runs inside the desktop host. */
  isHost(): boolean {
    return this.api() !== undefined;
  }

  /** The `X-Platform` value, or null outside the host. */
  platformMarker(): string | null {
    return this.isHost() ? HOST_PLATFORM_MARKER : null;
  }

  minimize(): Promise<void> {
    return this.windowCommand('window.minimize').then(() => undefined);
  }

  /** Whether the window is maximised; false outside the host or on failure. */
  isMaximized(): Promise<boolean> {
    return this.windowCommand('window.is_maximized').then((answer) => answer === true);
  }

  maximize(): Promise<void> {
    return this.windowCommand('window.maximize').then(() => undefined);
  }

  unmaximize(): Promise<void> {
    return this.windowCommand('window.unmaximize').then(() => undefined);
  }

  close(): Promise<void> {
    return this.windowCommand('window.close').then(() => undefined);
  }

  /** The update offer of the host's updater, or null when the running version is current. */
  async checkForUpdate(): Promise<UpdateOffer | null> {
    const answer = await this.required().invoke('updater.check');
    return answer !== null &&
      typeof answer === 'object' &&
      typeof (answer as UpdateOffer).version === 'string'
      ? (answer as UpdateOffer)
      : null;
  }

  /** Downloads, verifies and installs an offered update; answers when it is done. */
  async downloadAndInstall(offer: UpdateOffer): Promise<void> {
    await this.required().invoke('updater.download_and_install', { rid: offer.rid });
  }

  /**
   * Has the host print a PDF (its bytes in base64) through the system's print
   * dialog. Answers whether it went to the printer (false: the user cancelled);
   * a refusal or a printing failure rejects, and outside the host it fails.
   */
  async printPdf(data: string, title: string): Promise<boolean> {
    const answer = await this.required().invoke('document.print_pdf', { data, title });
    return (
      answer !== null &&
      typeof answer === 'object' &&
      (answer as { printed?: unknown }).printed === true
    );
  }

  /** The network share of the local service; fails outside the host or when refused. */
  async networkShare(): Promise<NetworkShareState> {
    return asShareState(await this.required().invoke('network.share_status'));
  }

  /**
   * Turns the network share on or off: the host restarts its local service
   * and answers once it listens again (a few seconds). A refusal rejects with
   * the host's French reason.
   */
  async setNetworkShare(shared: boolean): Promise<NetworkShareState> {
    return asShareState(await this.required().invoke('network.set_share', { shared }));
  }

  /** Platform name as the page reports it (the host on macOS draws no window buttons). */
  isMac(): boolean {
    const nav = globalThis.navigator as
      (Navigator & { userAgentData?: { platform?: string } }) | undefined;
    const platform = nav?.userAgentData?.platform || nav?.platform || '';
    return platform.toLowerCase().includes('mac');
  }

  /** Updates only exist inside the host: outside it these calls fail. */
  private required(): HostApi {
    const api = this.api();
    if (!api) throw new Error("Pas d'application bureau");
    return api;
  }

  /** Window controls are conveniences: a refusal or a failure is ignored. */
  private async windowCommand(command: string): Promise<unknown> {
    const api = this.api();
    if (!api) return undefined;
    try {
      return await api.invoke(command, { ...MAIN_WINDOW });
    } catch {
      return undefined;
    }
  }
}
