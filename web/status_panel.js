// The panel under the picture: the status report of the pet kept in this browser, as
// `kudlen --status` prints it (the same C++ code, status/, on the stored save's bytes and the
// browser's local date and time), refreshed when the game shows something new, when the stored
// save changes and at every full hour; the calendar of the good hours to download; and, with the
// player's permission, a notification at the start of the next good hour while the page is open.
const page = window.kudlenPage;
const report = document.getElementById('status-report');

// The report on `bytes` (a save file's, or none) now.
export function statusOf(bytes) {
  const data = bytes || new Uint8Array(0);
  return page.withBytes(data, (at) => Module.UTF8ToString(Module._kudlen_web_status(at,
      data.length)));
}

// Made once the game's code has run its course to a wait: the events come while it runs (the
// save is stored as the game closes its file).
let queued = false;
function refresh() {
  if (queued) return;
  queued = true;
  queueMicrotask(() => {
    queued = false;
    if (page.started()) report.textContent = statusOf(page.storedSave());
  });
}

// The report names the hour: it is made anew at every full hour of the local clock.
function everyHour() {
  const now = new Date();
  const next = new Date(now);
  next.setHours(now.getHours() + 1, 0, 0, 0);
  setTimeout(() => {
    refresh();
    everyHour();
  }, next - now);
}

window.addEventListener('kudlen-started', refresh);
window.addEventListener('kudlen-stored', refresh);
window.addEventListener('kudlen-screen-text', refresh);
document.addEventListener('visibilitychange', () => { if (!document.hidden) refresh(); });
everyHour();
