import { TestBed } from '@angular/core/testing';

import { STANDALONE_EDITION } from '../../../core/network/network-monitor';
import {
  configureScreen,
  openScreen,
  signInAs,
  textOf,
  type ScreenHarness,
  type ToastRecorder,
} from '../people-testing';
import { PartageReseau, ShareTexts } from './partage-reseau';

/** The desktop host's side of the bridge, answering the two network-share commands. */
interface FakeHost {
  calls: [string, unknown][];
  state: { available: boolean; shared: boolean; address: string | null };
  /** When set, network.set_share waits for it. */
  gate: Promise<void> | null;
  refuse: string | null;
}

describe('PartageReseau', () => {
  let screen: ScreenHarness<PartageReseau>;
  let toasts: ToastRecorder;
  let host: FakeHost;

  function installHost(): void {
    host = {
      calls: [],
      state: { available: true, shared: false, address: null },
      gate: null,
      refuse: null,
    };
    window.__TOBARO__ = {
      invoke: async (command, args) => {
        host.calls.push([command, args]);
        if (command === 'network.share_status') return { ...host.state };
        if (command === 'network.set_share') {
          if (host.gate) await host.gate;
          if (host.refuse) throw new Error(host.refuse);
          const shared = (args as { shared: boolean }).shared;
          host.state = {
            available: true,
            shared,
            address: shared ? 'http://192.168.1.20:8001/' : null,
          };
          return { ...host.state };
        }
        throw new Error(`Commande non autorisée : ${command}`);
      },
    };
  }

  async function open(role: string, standalone = true): Promise<void> {
    signInAs(role);
    toasts = configureScreen([{ provide: STANDALONE_EDITION, useValue: standalone }]);
    screen = await openScreen(PartageReseau, toasts);
    await screen.settle();
  }

  const toggle = () =>
    screen.root.querySelector('[data-test="network-share-toggle"]') as HTMLInputElement | null;

  async function click(box: HTMLInputElement): Promise<void> {
    box.checked = !box.checked;
    box.dispatchEvent(new Event('change'));
    await screen.settle();
  }

  beforeEach(() => installHost());
  afterEach(() => delete window.__TOBARO__);

  it('shows the switch, off by default, to the owner only and only inside the standalone host', async () => {
    const cases: { role: string; standalone: boolean; inHost: boolean; shown: boolean }[] = [
      { role: 'admin', standalone: true, inHost: true, shown: true },
      { role: 'ADMIN', standalone: true, inHost: true, shown: true },
      { role: 'admin1', standalone: true, inHost: true, shown: false },
      { role: 'gestionnaire', standalone: true, inHost: true, shown: false },
      { role: 'vendeur', standalone: true, inHost: true, shown: false },
      { role: 'admin', standalone: false, inHost: true, shown: false },
      { role: 'admin', standalone: true, inHost: false, shown: false },
    ];
    for (const c of cases) {
      installHost();
      if (!c.inHost) delete window.__TOBARO__;
      await open(c.role, c.standalone);
      const box = toggle();
      expect({ ...c, shown: box !== null }).toEqual(c);
      if (c.shown) {
        expect(box?.checked).toBe(false);
        expect(textOf(screen.root, '[data-test="network-share"]')).toContain(ShareTexts.label);
      } else {
        // Nothing is even asked of the host for whoever does not see the switch.
        expect(host.calls).toEqual([]);
      }
      screen.fixture.destroy();
      TestBed.resetTestingModule();
    }
  });

  it('hides the switch where the installation runs no local service of the host', async () => {
    host.state = { available: false, shared: false, address: null };
    await open('admin');
    expect(toggle()).toBeNull();
  });

  it('turns the share on, waits for the restart, then shows the address to copy', async () => {
    let release = () => undefined as void;
    host.gate = new Promise<void>((resolve) => (release = resolve));
    await open('admin');
    await click(toggle()!);
    expect(host.calls.at(-1)).toEqual(['network.set_share', { shared: true }]);
    expect(toggle()?.disabled).toBe(true);
    expect(textOf(screen.root, '[data-test="network-share-busy"]')).toBe(ShareTexts.restarting);

    release();
    await screen.settle();
    await screen.settle();
    expect(toggle()?.checked).toBe(true);
    expect(toggle()?.disabled).toBe(false);
    expect(textOf(screen.root, '[data-test="network-share-address"]')).toBe(
      'http://192.168.1.20:8001/',
    );
    expect(toasts.success).toHaveBeenCalledWith(ShareTexts.sharedToast, ShareTexts.title);

    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    (screen.root.querySelector('[data-test="network-share-copy"]') as HTMLButtonElement).click();
    await screen.settle();
    expect(writeText).toHaveBeenCalledWith('http://192.168.1.20:8001/');
    expect(toasts.success).toHaveBeenLastCalledWith(ShareTexts.copied, ShareTexts.title);

    await click(toggle()!);
    expect(host.calls.at(-1)).toEqual(['network.set_share', { shared: false }]);
    expect(toggle()?.checked).toBe(false);
    expect(screen.root.querySelector('[data-test="network-share-address"]')).toBeNull();
    expect(toasts.success).toHaveBeenLastCalledWith(ShareTexts.privateToast, ShareTexts.title);
  });

  it('says why the host refused and shows the state the host reports, not the click', async () => {
    host.refuse = 'Le serveur local n\u2019a pas pu redémarrer : exec: introuvable';
    await open('admin');
    await click(toggle()!);
    await screen.settle();
    expect(toasts.error).toHaveBeenCalledWith(host.refuse, ShareTexts.title);
    expect(toggle()?.checked).toBe(false);
    expect(toasts.success).not.toHaveBeenCalled();
  });

  it('tells the owner when the machine has no address on the network yet', async () => {
    host.state = { available: true, shared: true, address: null };
    await open('admin');
    expect(toggle()?.checked).toBe(true);
    expect(textOf(screen.root, '[data-test="network-share"]')).toContain(ShareTexts.noAddress);
  });
});
