// The panel under the picture: the status of the pet kept in this browser, as
// `kudlen --status --format json` gives it (the same C++ code, status/, on the stored save's bytes
// and the browser's local date and time), laid out by status_view.js, refreshed when the game shows something new, when the stored
// save changes and at every full hour, while it is on the screen; the calendar of the good hours to download; and, with the
// player's permission, a notification at the start of the next good hour while the page is open.
import * as status from './status_module.js';
import {showStatus} from './status_view.js';

const page = window.kudlenPage;
const report = document.getElementById('status-report');

// Made once the game's code has come to a wait: the events come while it runs (the save is
// stored as the game closes its file).
let queued = false;
let shown = false;  // the panel is on the screen (the page is scrolled to it)
// The links that act on a kept pet are there while there is one.
function showLinks() {
  const kept = page.started() && !!page.storedSave();
  calendarLink.hidden = !kept;
  remindButton.hidden = !kept && !reminding;
  document.getElementById('send').hidden = !kept;
}

function refresh() {
  showLinks();
  scheduleReminder();
  // The first report is made at once, off the screen too: the panel is shown with it.
  const filled = !report.closest('section').classList.contains('unfilled');
  if (queued || (!shown && filled) || !page.started()) return;
  queued = true;
  // In a task of its own: the game's step that changed the save is not made longer by it.
  page.nextTask(async () => {
    queued = false;
    showStatus(report, await status.statusJson(page.storedSave()));
    report.closest('section').classList.remove('unfilled');
  });
}

// ---- The calendar: the same file as `kudlen --calendar` makes, for the next week ----

const CALENDAR_DAYS = 7;
const calendarLink = document.getElementById('calendar');
calendarLink.addEventListener('click', async (e) => {
  if (calendarLink.dataset.ready) {  // the file made just now
    delete calendarLink.dataset.ready;
    return;
  }
  e.preventDefault();
  if (!page.started()) return;
  const ics = await status.calendar(page.storedSave(), CALENDAR_DAYS);
  page.pointAt(calendarLink, ics, 'text/calendar');
  calendarLink.dataset.ready = '1';
  calendarLink.click();
});

// ---- Reminders: a notification at the start of each good hour, while the page is open ----

const remindButton = document.getElementById('remind');
let reminding = false;
let reminderTimer = null;
let reminderAt = null;  // when reminderTimer fires, in ms since the epoch

async function remindNow() {
  const r = await status.reminder(page.storedSave());
  // A deadly one stays until it is dismissed, as a critical desktop notification does.
  if (r) {
    new Notification(r.summary,
                     {body: r.body, icon: 'icon-192.png', tag: 'kudlen', requireInteraction: r.critical});
  }
}

// The next start of a good hour, from the stored save; at it, the reminder of that moment (made
// then, so that it says what holds then). A start already waited for stays, when it comes first.
async function scheduleReminder() {
  if (!reminding) {
    clearTimeout(reminderTimer);
    reminderTimer = reminderAt = null;
    return;
  }
  const hours = await status.nextGoodHour(page.storedSave());
  if (hours < 0 || !reminding) return;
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
new IntersectionObserver((entries) => {
  shown = entries.some((e) => e.isIntersecting);
  refresh();
}).observe(report);
status.atEveryFullHour(refresh);
