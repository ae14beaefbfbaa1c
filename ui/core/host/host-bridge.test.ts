import { HOST_PLATFORM_MARKER, HostBridge } from './host-bridge.service';

describe('HostBridge', () => {
  afterEach(() => delete window.__TOBARO__);

  it('does nothing in a plain browser', async () => {
    const bridge = new HostBridge();
    expect(bridge.isHost()).toBe(false);
    expect(bridge.platformMarker()).toBeNull();
    expect(await bridge.isMaximized()).toBe(false);
    await expect(bridge.close()).resolves.toBeUndefined();
  });

  it('sends the window commands for the main window inside the host', async () => {
    const calls: [string, unknown][] = [];
    window.__TOBARO__ = {
      invoke: (command, args) => {
        calls.push([command, args]);
        return Promise.resolve(command === 'window.is_maximized');
      },
    };
    const bridge = new HostBridge();
    expect(bridge.platformMarker()).toBe(HOST_PLATFORM_MARKER);
    await bridge.minimize();
    expect(await bridge.isMaximized()).toBe(true);
    await bridge.maximize();
    await bridge.unmaximize();
    await bridge.close();
    expect(calls).toEqual([
      ['window.minimize', { label: 'main' }],
      ['window.is_maximized', { label: 'main' }],
      ['window.maximize', { label: 'main' }],
      ['window.unmaximize', { label: 'main' }],
      ['window.close', { label: 'main' }],
    ]);
  });

  it('ignores a refused or failed window command', async () => {
    window.__TOBARO__ = {
      invoke: () => Promise.reject(new Error('Commande non autorisée : window.close')),
    };
    const bridge = new HostBridge();
    await expect(bridge.close()).resolves.toBeUndefined();
    expect(await bridge.isMaximized()).toBe(false);
  });

  it('asks the host to print a PDF and says whether it went to the printer', async () => {
    const calls: [string, unknown][] = [];
    let printed = true;
    window.__TOBARO__ = {
      invoke: (command, args) => {
        calls.push([command, args]);
        return Promise.resolve({ printed });
      },
    };
    const bridge = new HostBridge();
    expect(await bridge.printPdf('JVBERi0=', 'facture-7')).toBe(true);
    printed = false;
    expect(await bridge.printPdf('JVBERi0=', 'facture-7')).toBe(false);
    expect(calls).toEqual([
      ['document.print_pdf', { data: 'JVBERi0=', title: 'facture-7' }],
      ['document.print_pdf', { data: 'JVBERi0=', title: 'facture-7' }],
    ]);
  });

  it('lets a refused print fail, and fails outside the host', async () => {
    window.__TOBARO__ = {
      invoke: () => Promise.reject(new Error('Commande non autorisée : document.print_pdf')),
    };
    await expect(new HostBridge().printPdf('JVBERi0=', 'x')).rejects.toThrow(
      'Commande non autorisée',
    );
    delete window.__TOBARO__;
    await expect(new HostBridge().printPdf('JVBERi0=', 'x')).rejects.toThrow(
      "Pas d'application bureau",
    );
  });
});

describe('HostBridge network share', () => {
  afterEach(() => delete window.__TOBARO__);

  it('asks and sets the share, reading only what the host plainly says', async () => {
    const calls: [string, unknown][] = [];
    const answers: unknown[] = [
      { available: true, shared: false, address: null },
      { available: true, shared: true, address: 'http://10.0.0.5:8001/' },
      { available: 'yes', shared: 1, address: '' },
      null,
    ];
    window.__TOBARO__ = {
      invoke: (command, args) => {
        calls.push([command, args]);
        return Promise.resolve(answers.shift());
      },
    };
    const bridge = new HostBridge();
    expect(await bridge.networkShare()).toEqual({ available: true, shared: false, address: null });
    expect(await bridge.setNetworkShare(true)).toEqual({
      available: true,
      shared: true,
      address: 'http://10.0.0.5:8001/',
    });
    const unclear = { available: false, shared: false, address: null };
    expect(await bridge.networkShare()).toEqual(unclear);
    expect(await bridge.networkShare()).toEqual(unclear);
    expect(calls.slice(0, 2)).toEqual([
      ['network.share_status', undefined],
      ['network.set_share', { shared: true }],
    ]);
  });

  it('fails outside the host and lets a refusal through with its reason', async () => {
    await expect(new HostBridge().setNetworkShare(true)).rejects.toThrow(
      "Pas d'application bureau",
    );
    window.__TOBARO__ = {
      invoke: () => Promise.reject(new Error('Commande non autorisée : network.set_share')),
    };
    await expect(new HostBridge().setNetworkShare(false)).rejects.toThrow(
      'Commande non autorisée : network.set_share',
    );
  });
});
