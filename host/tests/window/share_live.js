// The owner's switch as the interface works it, through the host's bridge:
// share the caisse, wait until the other till has been served (the test
// writes "1" into web/etape.txt), take the share back, then wait until the
// test has seen the other till shut out (it opens 127.0.0.1:8002 here).
const bridge = window.__TOBARO__;
if (!bridge) return { waiting: 'pont' };
const t = (window.__partageTest ??= { stage: 'début' });
const marker = async () => {
  try {
    const answer = await fetch('http://127.0.0.1:8001/etape.txt', { cache: 'no-store' });
    return answer.ok ? (await answer.text()).trim() : '';
  } catch {
    return '';
  }
};
if (t.stage === 'début') {
  t.before = await bridge.invoke('network.share_status');
  if (t.before.shared) return { failed: 'déjà partagée au démarrage', before: t.before };
  t.stage = 'partage';
  t.shared = await bridge.invoke('network.set_share', { shared: true });
  t.stage = 'partagée';
  return { waiting: 'autre caisse', shared: t.shared };
}
if (t.stage === 'partagée') {
  if ((await marker()) !== '1') return { waiting: 'autre caisse', shared: t.shared };
  t.stage = 'retrait';
  t.local = await bridge.invoke('network.set_share', { shared: false });
  t.stage = 'locale';
}
if (t.stage === 'locale') {
  // Loopback only, the service no longer serves the interface's files: the
  // test's own listener says the end (an opaque answer is enough).
  try {
    await fetch('http://127.0.0.1:8002/', { mode: 'no-cors', cache: 'no-store' });
  } catch {
    return { waiting: 'fin', local: t.local };
  }
  return { done: true, before: t.before, shared: t.shared, local: t.local };
}
return { waiting: t.stage };
