// Body of an async function run in the desktop interface (after a first
// script that sets `expected`: the toast texts the start-up update check
// must show, in order, or [] for none), again and again until it answers
// { done } or { failed }. Every toast is recorded as it appears, so a short
// one is not missed between two runs. Toasts of other subjects are left out.

const seen = (window.__updateToasts ??= []);
if (!window.__updateObserver) {
  const record = () => {
    for (const toast of document.querySelectorAll('.toast-message')) {
      if (toast.dataset.recorded) continue;
      toast.dataset.recorded = '1';
      // Other screens speak too (no service answers here): only the updater's words count.
      const text = toast.textContent.trim();
      // The toast's message node may be drawn again while it fades out; the
      // application itself never shows one text twice in a row (duplicates are
      // prevented), so a repeat of the last text is that redraw.
      if (/mise [àa] jour|version/i.test(text) && seen[seen.length - 1] !== text) seen.push(text);
    }
  };
  // The document element exists from the start (the body may not yet): the
  // observer is kept only once it watches, so an early run cannot leave it idle.
  const observer = new MutationObserver(record);
  observer.observe(document.documentElement, { childList: true, subtree: true });
  window.__updateObserver = observer;
  window.__updateStarted = Date.now();
  record();
}
const version = await window.__TOBARO__.invoke('app.version');
const login = !!document.querySelector('app-login, form input[type=password]');
const facts = { seen: [...seen], version, login };

if (seen.length < expected.length || (expected.length === 0 && Date.now() - window.__updateStarted < 7000)) {
  return { waiting: true, ...facts };
}
const same = seen.length === expected.length && seen.every((text, i) => text === expected[i]);
return same ? { done: true, ...facts } : { failed: 'unexpected toasts', expected, ...facts };
