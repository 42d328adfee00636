// One game at a time in this browser where it has no Web Locks (plain http from a host other than
// localhost is no secure context): two tabs would each hold the pet, and the one left last would
// undo what was done in the other. The lock is an entry in the page's storage that its
// holder refreshes every second and answers for on a broadcast channel: a tab that finds it fresh,
// or whose holder answers, waits; one whose holder neither beats nor answers takes it over. A tab
// that finds its lock taken (it was frozen, and another took over) stops, saving nothing.

const LOCK_KEY = 'kudlen.tab-lock';
const BEAT_MS = 1000;
// A holder that has not beaten for this long and does not answer is gone (a closed or crashed
// tab; a hidden one still answers, even when the browser slows its timers down).
const STALE_MS = 4000;
const ANSWER_MS = 500;
// Two tabs that take the lock at the same moment: the one whose entry stays after this is it.
const SETTLE_MS = 200;

function readLock() {
  try {
    return JSON.parse(localStorage.getItem(LOCK_KEY) || 'null');
  } catch (e) {
    return null;
  }
}

// Calls `start` once this tab holds the lock; `waiting` once, if it has to wait first; `lost` if
// the lock is taken from it afterwards. For a browser without Web Locks (the page uses those
// where it has them).
export function oneGameAtATime({start, waiting, lost}) {
  let storage = true;
  try { localStorage.getItem(LOCK_KEY); } catch (e) { storage = false; }
  if (!storage || typeof BroadcastChannel === 'undefined') {
    start();  // no storage: no pet kept either, nothing for two tabs to undo
    return;
  }
  const id = Date.now().toString(36) + Math.random().toString(36).slice(2);
  const channel = new BroadcastChannel('kudlen-tab-lock');
  let held = false, told = false, answered = false;
  const write = () => localStorage.setItem(LOCK_KEY, JSON.stringify({id, at: Date.now()}));

  channel.onmessage = (e) => {
    if (e.data.ask && held) channel.postMessage({holder: id});
    if (e.data.holder && e.data.holder !== id) answered = true;
  };
  const beat = () => {
    if (!held) return;
    const lock = readLock();
    if (lock && lock.id !== id) {
      held = false;
      channel.close();
      lost();
      return;
    }
    write();
  };
  window.addEventListener('storage', (e) => { if (e.key === LOCK_KEY && held) beat(); });
  window.addEventListener('pagehide', () => {
    if (held && (readLock() || {}).id === id) localStorage.removeItem(LOCK_KEY);
  });

  const tryTake = () => {
    const lock = readLock();
    const fresh = lock && lock.id !== id && Date.now() - lock.at < STALE_MS;
    answered = false;
    if (lock && lock.id !== id) channel.postMessage({ask: true});
    setTimeout(() => {
      if (fresh || answered) {
        if (!told) {
          told = true;
          waiting();
        }
        setTimeout(tryTake, BEAT_MS);
        return;
      }
      write();
      setTimeout(() => {
        if ((readLock() || {}).id !== id) {
          setTimeout(tryTake, BEAT_MS);
          return;
        }
        held = true;
        setInterval(beat, BEAT_MS);
        start();
      }, SETTLE_MS);
    }, lock && lock.id !== id ? ANSWER_MS : 0);
  };
  tryTake();
}
