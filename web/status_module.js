// The program's calls for what the page shows around the picture (src/main_web_status.cpp): the
// kept pet's status, calendar and reminder as the desktop game makes them, and the link
// that sends the pet to another device. They are there once the game has started.
const page = window.kudlenPage;

// `callback()` at every full hour of the local clock, from the next one on: the reports name the
// hour, and are made anew when it turns.
export function atEveryFullHour(callback) {
  const now = new Date();
  const next = new Date(now);
  next.setHours(now.getHours() + 1, 0, 0, 0);
  setTimeout(() => {
    callback();
    atEveryFullHour(callback);
  }, next - now);
}

// A classic script of the site, run once; gives its global `name`.
export function loadScript(src, name) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = () => resolve(window[name]);
    script.onerror = () => reject(new Error(src + ' did not load'));
    document.head.appendChild(script);
  });
}

const started = page.started() ? Promise.resolve() :
  new Promise((resolve) => window.addEventListener('kudlen-started', resolve, {once: true}));
// `call(m, at, size)` with `bytes` (none: an empty save) copied into the program's memory.
async function withBytes(bytes, call) {
  await started;
  const m = window.Module;
  const data = bytes || new Uint8Array(0);
  const at = m._malloc(data.length + 1);
  try {
    m.HEAPU8.set(data, at);
    return call(m, at, data.length);
  } finally {
    m._free(at);
  }
}

// The chart of `kudlen --chart - --days DAYS` on a save's bytes and the diary's text, now.
export const chart = (bytes, diary, days) => {
  const text = new TextEncoder().encode(diary);
  return withBytes(bytes, (m, at, n) => withBytesNow(m, text, (textAt, size) =>
    m.UTF8ToString(m._kudlen_web_chart(at, n, textAt, size, days))));
};
function withBytesNow(m, data, call) {
  const at = m._malloc(data.length + 1);
  try {
    m.HEAPU8.set(data, at);
    return call(at, data.length);
  } finally {
    m._free(at);
  }
}

// The same status as `kudlen --status --format json`, as its text.
export const statusJson = (bytes) =>
  withBytes(bytes, (m, at, n) => m.UTF8ToString(m._kudlen_web_status_json(at, n)));
// A plain warning for a pet about to be taken in that cannot live on; '' for any other.
export const incomingWarning = (bytes) =>
  withBytes(bytes, (m, at, n) => m.UTF8ToString(m._kudlen_web_incoming_warning(at, n)));
// The file of `kudlen --calendar --days DAYS`.
export const calendar = (bytes, days) =>
  withBytes(bytes, (m, at, n) => m.UTF8ToString(m._kudlen_web_calendar(at, n, days)));
// The reminder of `kudlen --remind` now, {summary, body, critical}, or null.
export const reminder = (bytes) => withBytes(bytes, (m, at, n) => {
  const [urgency, summary, ...body] = m.UTF8ToString(m._kudlen_web_reminder(at, n)).split('\n');
  return summary ? {summary, body: body.join('\n'), critical: urgency === '2'} : null;
});
// The next start of a good hour, in hours from today's midnight; -1: none.
export const nextGoodHour = (bytes) =>
  withBytes(bytes, (m, at, n) => m._kudlen_web_next_good_hour(at, n));
// The fragment of the link that carries the save.
export const petLink = (bytes) =>
  withBytes(bytes, (m, at, n) => m.UTF8ToString(m._kudlen_web_pet_link(at, n)));
// What a link's fragment carries: null (no pet), {why} (refused) or {save}.
export const readLink = (fragment) => withBytes(new TextEncoder().encode(fragment), (m, at, n) => {
  m.HEAPU8[at + n] = 0;
  const size = m._kudlen_web_read_link(at);
  if (size < 0) return null;
  if (size === 0) return {why: m.UTF8ToString(m._kudlen_web_link_why())};
  const save = m._kudlen_web_link_save();
  return {save: m.HEAPU8.slice(save, save + size)};
});
