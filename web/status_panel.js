// The panel under the picture: the status report of the pet kept in this browser, as
// `kudlen --status` prints it (the same C++ code, status/, on the stored save's bytes and the
// browser's local date and time), refreshed when the game shows something new, when the stored
// save changes and at every full hour; the calendar of the good hours to download; and, with the
// player's permission, a notification at the start of the next good hour while the page is open.
const page = window.kudlenPage;
const report = document.getElementById('status-report');

// The game's answer on `bytes` (a save file's, or none) now: call(at, size) of its export.
function answer(bytes, call) {
  const data = bytes || new Uint8Array(0);
  return page.withBytes(data, (at) => call(at, data.length));
}
const text = (pointer) => Module.UTF8ToString(pointer);

// The report on `bytes` (a save file's, or none) now.
export function statusOf(bytes) {
  return answer(bytes, (at, n) => text(Module._kudlen_web_status(at, n)));
}

// Made once the game's code has run its course to a wait: the events come while it runs (the
// save is stored as the game closes its file).
let queued = false;
function refresh() {
  if (queued) return;
  queued = true;
  queueMicrotask(() => {
    queued = false;
    if (!page.started()) return;
    report.textContent = statusOf(page.storedSave());
    scheduleReminder();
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

// ---- The calendar: the same file as `kudlen --calendar` makes, for the next week ----

const CALENDAR_DAYS = 7;
document.getElementById('calendar').addEventListener('click', (e) => {
  if (!page.started()) {
    e.preventDefault();
    return;
  }
  const ics = answer(page.storedSave(), (at, n) => text(Module._kudlen_web_calendar(at, n,
      CALENDAR_DAYS)));
  const link = e.currentTarget;
  link.href = URL.createObjectURL(new Blob([ics], {type: 'text/calendar'}));
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
});

// ---- Reminders: a notification at the start of each good hour, while the page is open ----

const remindButton = document.getElementById('remind');
let reminding = false;
let reminderTimer = null;
let reminderAt = null;  // when reminderTimer fires, in ms since the epoch

function remindNow() {
  const [summary, ...body] = answer(page.storedSave(), (at, n) => text(Module._kudlen_web_reminder(at,
      n))).split('\n');
  if (summary) new Notification(summary, {body: body.join('\n'), icon: 'icon-192.png', tag: 'kudlen'});
}

// The next start of a good hour, from the stored save; at it, the reminder of that moment (made
// then, so that it says what holds then). A start already waited for stays, when it comes first.
function scheduleReminder() {
  if (!reminding) {
    clearTimeout(reminderTimer);
    reminderTimer = reminderAt = null;
    return;
  }
  if (!page.started()) return;
  const hours = answer(page.storedSave(), (at, n) => Module._kudlen_web_next_good_hour(at, n));
  if (hours < 0) return;
  const when = new Date();
  when.setHours(hours, 0, 1, 0);  // hours past today's midnight: setHours carries into the days
  if (reminderAt !== null && reminderAt > Date.now() && reminderAt <= when.getTime()) return;
  clearTimeout(reminderTimer);
  reminderAt = when.getTime();
  reminderTimer = setTimeout(() => {
    reminderTimer = reminderAt = null;
    remindNow();
    scheduleReminder();
  }, Math.max(0, reminderAt - Date.now()));
}

function showReminding() {
  remindButton.setAttribute('aria-pressed', String(reminding));
  remindButton.textContent = reminding ? 'Reminders on' : 'Remind me of the good hours';
}
remindButton.addEventListener('click', async () => {
  if (reminding) {
    reminding = false;
  } else if (!('Notification' in window)) {
    page.say('This browser shows no notifications.');
  } else if (await Notification.requestPermission() === 'granted') {
    reminding = true;
    page.say('Kudlen reminds you at the start of each good hour while this page is open.');
  } else {
    page.say('No reminders: this browser may not show notifications for this page.');
  }
  showReminding();
  scheduleReminder();
});

window.addEventListener('kudlen-started', refresh);
window.addEventListener('kudlen-stored', refresh);
window.addEventListener('kudlen-screen-text', refresh);
document.addEventListener('visibilitychange', () => { if (!document.hidden) refresh(); });
everyHour();
