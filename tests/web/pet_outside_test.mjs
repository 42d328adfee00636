// The page's parts around the game, in headless Chromium with the page's clock set and run fast
// (Playwright's page.clock): the status panel says what `kudlen --status` says for the same save
// and clock; the text for screen readers says what kudlen-replay --screen-text writes for the
// same game; "Send to another device" moves the pet between two browser profiles, its QR code
// reads back as its link, and a damaged or short link replaces nothing; a game recorded in the
// page plays again in kudlen-replay.
//
// usage: node tests/web/pet_outside_test.mjs BUILD_DIR SITE_DIR
// The browser is the chromium on PATH, or KUDLEN_CHROMIUM; the clock of `kudlen --status` is set
// with faketime, the QR code read with zbarimg.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {startServer} from '../../tools/serve_web.mjs';
import {CHROMIUM_ARGS, chromiumDriver, findChromium, storeSave} from './browser.mjs';

const [buildDir, siteDir] = process.argv.slice(2).map((p) => resolve(p));
const chromium = await chromiumDriver('pet outside test', join(siteDir, 'kudlen.wasm'));

// Every clock here is local time in one zone, for the page and for the programs alike.
const ZONE = 'UTC';
const TODAY = '2026-03-05';
const START = `${TODAY} 10:30:00`;
const scratch = mkdtempSync(join(tmpdir(), 'kudlen-pet-outside-'));
let server, browser;

// ---- The game's own programs ----

// A game folder with the data files and, when given, a save file.
function gameDir(name, save) {
  const dir = join(scratch, name);
  rmSync(dir, {recursive: true, force: true});
  for (const f of ['EGAVGA.BGI', 'LITT.CHR']) cpSync(join(buildDir, f), join(dir, f));
  if (save) writeFileSync(join(dir, 'kudlen.dat'), save);
  return dir;
}

// The save file kudlen-replay leaves after `keys` at `clock`, from `save`.
function replaySave(name, save, clock, keys) {
  const dir = gameDir(name, save);
  spawnSync(join(buildDir, 'kudlen-replay'), ['--dir', dir, '--clock', clock, '--keys', keys],
      {stdio: 'ignore'});
  return existsSync(join(dir, 'kudlen.dat')) ? readFileSync(join(dir, 'kudlen.dat')) : null;
}

// What kudlen-replay says to a screen reader for the game, a line each.
function replayScreenText(name, save, clock, keys) {
  const dir = gameDir(name, save), file = join(scratch, name + '.txt');
  spawnSync(join(buildDir, 'kudlen-replay'), ['--dir', dir, '--clock', clock, '--keys', keys,
    '--screen-text', file], {stdio: 'ignore'});
  return readFileSync(file, 'utf8').split('\n').filter((l) => l !== '');
}

// `kudlen --status --format json` on `save` (or none) with the local clock at `clock`: for each
// care action what the panel says of it (used today, the daily limit, the next good hour, a use
// now), and the pet's saved numbers.
function desktopStatus(name, save, clock) {
  const s = JSON.parse(execFileSync('faketime', [clock, join(buildDir, 'kudlen'), '--dir',
    gameDir(name, save), '--status', '--format', 'json'], {encoding: 'utf8', env: {...process.env, TZ: ZONE}}));
  return {
    saved: s.saved ? ['love', 'health', 'weight', 'age'].map((k) => s.saved[k]) : null,
    actions: (s.actions || []).map((a) => [a.action, String(a.used_today),
      a.daily_limit === null ? 'none' : String(a.daily_limit), a.next_good_hour?.text ?? '-',
      a.use_now.text]),
  };
}
// What a status box on the page shows, in the same form.
const statusShown = (box) => box.evaluate((e) => ({
  saved: (/Saved: love (-?\d+) %, health (-?\d+) %, weight (-?\d+) kg, age (-?\d+)/
      .exec(e.textContent) || []).slice(1).map(Number),
  actions: [...e.querySelectorAll('li[data-action]')].map((li) => [li.dataset.action,
    ...[...li.querySelectorAll('dd')].slice(0, 4).map((dd) => dd.textContent)]),
})).then((r) => ({...r, saved: r.saved.length ? r.saved : null}));

// `kudlen --calendar -` on `save` with the local clock at `clock`.
function desktopCalendar(name, save, clock) {
  return execFileSync('faketime', [clock, join(buildDir, 'kudlen'), '--dir', gameDir(name, save),
    '--calendar', '-'], {encoding: 'utf8', env: {...process.env, TZ: ZONE}});
}

// What `kudlen --remind` sends on `save` at `clock` (and prints once sent): its summary and body,
// on a session bus of its own with a stand-in for the desktop's notification service.
function desktopReminder(name, save, clock) {
  const script = `"$1" > "$2" 2>&1 & service=$!
    for _ in $(seq 300); do grep -q ready "$2" && break; sleep 0.1; done
    TZ=${ZONE} faketime "$3" "$4" --dir "$5" --remind; code=$?
    kill $service; exit $code`;
  const [summary, ...body] = execFileSync('dbus-run-session', ['--', 'bash', '-c', script,
    'reminder', join(buildDir, 'kudlen-notification-service'), join(scratch, name + '.service'),
    clock, join(buildDir, 'kudlen'), gameDir(name, save)],
  {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']}).trimEnd().split('\n');
  return {summary, body: body.join('\n')};
}

const hex = (bytes) => Buffer.from(bytes).toString('hex');

// ---- The page ----

// A fresh browser profile on the page's clock from `clock` (paused there), with `save` stored;
// `setUp(context)` before the page opens.
async function openPage(save, clock = START, path = '', setUp = async () => {}) {
  const context = await browser.newContext({timezoneId: ZONE});
  await setUp(context);
  const at = Date.parse(clock.replace(' ', 'T') + 'Z');
  await context.clock.install({time: at - 1000});
  if (save) await storeSave(context, save);
  // Every message of the text for screen readers, in order.
  await context.addInitScript(() => {
    window.screenTextSaid = [];
    new MutationObserver(() => {
      const text = document.getElementById('screen-text')?.textContent;
      if (text && text !== window.screenTextSaid.at(-1)) window.screenTextSaid.push(text);
    }).observe(document, {subtree: true, childList: true, characterData: true});
  });
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.clock.pauseAt(at);
  await page.goto(server.url + path);
  await page.waitForFunction(() => window.kudlenPage?.started());
  return page;
}

// The page's local time, as faketime takes it.
async function pageClock(page) {
  return (await page.evaluate(() => new Date().toISOString())).slice(0, 19).replace('T', ' ');
}

const stored = (page) => page.evaluate(() => localStorage.getItem('kudlen.dat'));
// The status panel, once on the screen, comes to read `expected`.
async function expectPanel(page, expected, what) {
  const report = page.locator('#status-report');
  await report.scrollIntoViewIfNeeded();
  for (const until = Date.now() + 10000; Date.now() < until;) {
    if (JSON.stringify(await statusShown(report)) === JSON.stringify(expected)) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.deepEqual(await statusShown(report), expected, what);
}
const screenText = async (page) => (await page.evaluate(() => window.screenTextSaid))
    .flatMap((message) => message.split('\n'));

// A key, then the game's pauses run on the page's clock for `ms`.
async function press(page, key, ms = 0) {
  await page.keyboard.press(key);
  if (ms) await page.clock.runFor(ms);
}

// ---- The tests ----

let pet;  // yesterday's new pet, saved

before(async () => {
  pet = replaySave('pet', null, '2026-03-04 12:00:00', 'space,esc');
  server = await startServer(siteDir);
  const executablePath = findChromium();
  assert.ok(executablePath, 'no chromium on PATH (make deps), nor KUDLEN_CHROMIUM');
  browser = await chromium.launch({executablePath, args: CHROMIUM_ARGS});
});

after(async () => {
  await browser?.close();
  server?.close();
  if (!process.env.KEEP_WEB_TEST) rmSync(scratch, {recursive: true, force: true});
});

test('the status panel says what kudlen --status --format json says, before and after a game', async () => {
  const page = await openPage(pet);
  await expectPanel(page, desktopStatus('status-before', pet, START), 'at the start');
  // The title, the menu, a cure and a play (their animations run on the page's clock), Esc.
  await press(page, 'Space', 1000);
  await press(page, 'ArrowRight');
  await press(page, 'Enter', 60000);
  await press(page, 'ArrowRight');
  await press(page, 'Enter', 60000);
  await press(page, 'Escape', 10000);
  const after = replaySave('status-after', pet, START, 'space,right,enter,right,enter,esc');
  assert.equal(await stored(page), hex(after), 'the save the game left');
  await expectPanel(page, desktopStatus('status-after', after, await pageClock(page)), 'after Esc');

  // At the next full hour the report is made anew.
  const hourLater = '2026-03-05 11:00:01';
  await page.clock.runFor(Date.parse(hourLater.replace(' ', 'T') + 'Z') -
      await page.evaluate(() => Date.now()));
  await expectPanel(page, desktopStatus('status-hour', after, hourLater), 'at the full hour');
  await page.context().close();
});

test('the calendar and the reminders are those of the desktop game', async () => {
  // A notification as the page makes it, caught instead of shown.
  const page = await openPage(pet, START, '', (context) => context.addInitScript(() => {
    window.notified = [];
    window.Notification = class {
      static permission = 'default';
      static async requestPermission() { return (window.Notification.permission = 'granted'); }
      constructor(summary, options) { window.notified.push({summary, body: options.body}); }
    };
  }));
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#calendar')]);
  assert.equal(download.suggestedFilename(), 'kudlen.ics');
  assert.equal(readFileSync(await download.path(), 'utf8'),
      desktopCalendar('calendar', pet, await pageClock(page)));

  // At 10:30 play, clean and wash are in their good hours; feed's begins at 11:00.
  await page.click('#remind');
  assert.equal(await page.locator('#remind').getAttribute('aria-pressed'), 'true');
  await page.clock.runFor(29 * 60 * 1000);
  assert.deepEqual(await page.evaluate(() => window.notified), [], 'nothing before the hour');
  await page.clock.runFor(2 * 60 * 1000);
  assert.deepEqual(await page.evaluate(() => window.notified),
      [desktopReminder('reminder', pet, `${TODAY} 11:00:01`)], 'the reminder at 11:00');
  await page.context().close();
});

test('a game\'s end goes into the diary beside the save; the chart is kudlen --chart\'s', async () => {
  const page = await openPage(pet);
  await press(page, 'Space', 1000);
  await press(page, 'Enter', 60000);  // a feeding
  await press(page, 'Escape', 10000);
  await page.waitForFunction(() => localStorage.getItem('kudlen-diary.csv') !== null);
  const diary = await page.evaluate(() => localStorage.getItem('kudlen-diary.csv'));
  const dir = gameDir('diary', pet);
  spawnSync(join(buildDir, 'kudlen-replay'), ['--dir', dir, '--clock', START, '--keys',
    'space,enter,esc', '--diary', join(dir, 'kudlen-diary.csv')], {stdio: 'ignore'});
  // The same line as the desktop game's, but for its moment (the page's clock runs on between
  // the keys, the replay's only through the game's pauses): today, on the page's clock.
  const bare = (text) => text.replace(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,/gm, '');
  assert.equal(bare(diary), bare(readFileSync(join(dir, 'kudlen-diary.csv'), 'utf8')));
  assert.ok(diary.split('\n')[1].startsWith(TODAY + ' 10:3'), diary);
  assert.equal(diary.split('\n').length, 3, diary);

  // "Download diary" gives the stored one.
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.click('#download-diary')]);
  assert.equal(download.suggestedFilename(), 'kudlen-diary.csv');
  assert.equal(readFileSync(await download.path(), 'utf8'), diary);

  // The chart under the status: the points of kudlen --chart on the same save and diary.
  await page.locator('#chart').scrollIntoViewIfNeeded();
  await page.waitForFunction(() =>
    document.querySelectorAll('#chart-picture circle[data-from="diary"]').length === 3);
  writeFileSync(join(dir, 'kudlen-diary.csv'), diary);
  writeFileSync(join(dir, 'kudlen.dat'), Buffer.from(await stored(page), 'hex'));
  const svg = execFileSync('faketime', [await pageClock(page), join(buildDir, 'kudlen'), '--dir',
    dir, '--chart', '-'], {encoding: 'utf8', env: {...process.env, TZ: ZONE}});
  const points = (root) => [...root.querySelectorAll('circle')].map((c) =>
    [c.dataset.series, c.dataset.from, c.dataset.at.slice(0, c.dataset.from === 'diary' ? 16 : 10),
      c.dataset.value, c.dataset.from === 'diary' ? c.getAttribute('cy') : ''].join(' '));
  const onPage = await page.evaluate(`(${points})(document.getElementById('chart-picture'))`);
  const desktop = await page.evaluate((text) => {
    const root = new DOMParser().parseFromString(text, 'image/svg+xml');
    return [...root.querySelectorAll('circle')].length;
  }, svg);
  const desktopPoints = await page.evaluate(
      `(${points})(new DOMParser().parseFromString(${JSON.stringify(svg)}, 'image/svg+xml'))`);
  assert.equal(desktopPoints.length, desktop);
  assert.deepEqual(onPage, desktopPoints);
  assert.ok(onPage.length >= 6, onPage.join('\n'));
  // For a look: the chart as the page shows it.
  await page.locator('#chart').screenshot({path: join(buildDir, 'page-chart.png')});
  await page.context().close();
});

test('the text for screen readers: the greeting, the menu, the help page, an ending', async () => {
  // A first visit: the title, the greeting's 37 seconds, the new pet's menu, the help page.
  const first = await openPage(null);
  await press(first, 'Space', 13000);
  await press(first, 'Space', 26000);  // the greeting takes no key: it stays for the menu
  await press(first, 'F1', 1000);
  assert.deepEqual(await screenText(first),
      replayScreenText('text-first', null, START, 'space,space,f1'));
  assert.equal(await first.locator('#screen-text').getAttribute('aria-live'), 'polite');
  await first.context().close();

  // Ten days away: the ending.
  const page = await openPage(pet, '2026-03-15 10:30:00');
  await press(page, 'Space', 20000);
  const ending = replayScreenText('text-ending', pet, '2026-03-15 10:30:00', 'space');
  assert.ok(ending.length > 0);
  assert.deepEqual(await screenText(page), ending);
  await page.context().close();
});

test('a pet sent to another browser: its report, a question, then the same stored bytes', async () => {
  const sender = await openPage(pet);
  await sender.click('#send');
  const link = await sender.locator('#send-link').inputValue();
  assert.ok(link.startsWith(server.url + '#pet='), link);
  // The QR code reads back as the link.
  const shot = join(scratch, 'qr.png');
  await sender.locator('#send-qr img').screenshot({path: shot});
  assert.equal(execFileSync('zbarimg', ['--quiet', '--raw', shot],
      {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']}).trim(), link);
  await sender.context().close();

  // The other device keeps a pet of its own: the link's pet replaces it only once confirmed.
  const other = replaySave('other', null, '2026-03-05 09:00:00', 'space,right,enter,esc');
  const fragment = link.slice(link.indexOf('#'));
  const receiver = await openPage(other, START, fragment);
  const dialog = receiver.locator('#incoming');
  await dialog.waitFor();
  assert.equal(await receiver.evaluate(() => location.hash), '', 'the fragment is cleared once read');
  await receiver.locator('#incoming-report li').first().waitFor();
  assert.deepEqual(await statusShown(receiver.locator('#incoming-report')),
      desktopStatus('incoming', pet, START));
  await receiver.getByRole('button', {name: 'Keep mine'}).click();
  assert.equal(await stored(receiver), hex(other), 'declined: the pet kept there stays');
  await receiver.context().close();

  const taker = await openPage(other, START, fragment);
  await Promise.all([taker.waitForEvent('load'),
    taker.getByRole('button', {name: 'Take him'}).click()]);
  assert.equal(await stored(taker), hex(pet), 'the same stored bytes');
  assert.equal(await taker.evaluate(() => location.hash), '');
  await taker.context().close();
});

test('a pet that cannot live on comes with its report and a warning, by a link and by a file',
    async () => {
  // Last seen eleven days ago: a start finds him dead of hunger.
  const dead = replaySave('dead', null, '2026-02-22 12:00:00', 'space,esc');
  const other = replaySave('other', null, '2026-03-05 09:00:00', 'space,right,enter,esc');
  const report = desktopStatus('dead', dead, START);
  const warned = /Warning: this pet dies as soon as the game starts, of hunger/;
  const linker = await openPage(null);
  const fragment = await linker.evaluate(async (digits) => (await import('./status_module.js'))
      .petLink(Uint8Array.from(digits.match(/../g), (b) => parseInt(b, 16))), hex(dead));
  await linker.context().close();

  const receiver = await openPage(other, START, '#' + fragment);
  await receiver.locator('#incoming').waitFor();
  await receiver.locator('#incoming-report p').first().waitFor();
  assert.deepEqual(await statusShown(receiver.locator('#incoming-report')), report);
  assert.match(await receiver.locator('#incoming-warning').textContent(), warned);
  assert.ok(await receiver.locator('#incoming-warning').isVisible());
  await receiver.getByRole('button', {name: 'Keep mine'}).click();

  // "Load save": the same report and warning; with no pet kept, still asked first.
  for (const [kept, what] of [[other, 'a pet kept'], [null, 'no pet kept']]) {
    const page = kept ? receiver : await openPage(null);
    await page.setInputFiles('#upload', {name: 'dead.dat', mimeType: 'application/octet-stream',
      buffer: dead});
    await page.locator('#replace').waitFor();
    await page.locator('#replace-report p').first().waitFor();
    assert.deepEqual(await statusShown(page.locator('#replace-report')), report, what);
    assert.match(await page.locator('#replace-warning').textContent(), warned, what);
    await page.getByRole('button', {name: 'Keep Kudlen'}).click();
    assert.equal(await stored(page), kept ? hex(kept) : null, `${what}: nothing replaced`);
    await page.context().close();
  }
});

test('a damaged or short link is refused with its message, and nothing is replaced', async () => {
  const sender = await openPage(pet);
  await sender.click('#send');
  const link = await sender.locator('#send-link').inputValue();
  await sender.context().close();
  const fragment = link.slice(link.indexOf('#'));
  const at = fragment.indexOf('=') + 10;
  const mistyped = fragment.slice(0, at) + (fragment[at] === 'A' ? 'B' : 'A') + fragment.slice(at + 1);
  for (const [what, damaged, why] of [['cut short', fragment.slice(0, 40), /cut short/],
    ['mistyped', mistyped, /does not match/], ['without its check', fragment.split('.')[0], /cut short/]]) {
    const page = await openPage(null, START, damaged);
    await page.waitForFunction(() => /brings no Kudlen/.test(document.getElementById('message').textContent));
    assert.match(await page.locator('#message').textContent(), why, what);
    assert.equal(await page.locator('#incoming').isVisible(), false, `${what}: nothing asked`);
    assert.equal(await stored(page), null, `${what}: nothing stored`);
    assert.equal(await page.evaluate(() => location.hash), '', `${what}: the fragment cleared`);
    await page.context().close();
  }
});

// How many pixels of the canvas differ from the PNG file; decoded by the browser, read back exactly.
function canvasDifference(page, png) {
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], {type: 'image/png'}),
        {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const scratch = new OffscreenCanvas(image.width, image.height).getContext('2d');
    scratch.drawImage(image, 0, 0);
    const want = scratch.getImageData(0, 0, image.width, image.height).data;
    const canvas = document.getElementById('screen');
    const got = canvas.getContext('2d').getImageData(0, 0, image.width, image.height).data;
    let differ = 0;
    for (let i = 0; i < got.length; i += 4) {
      if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) ++differ;
    }
    return differ;
  }, readFileSync(png).toString('base64'));
}

test('a game recorded in the page plays again in kudlen-replay, to the same picture and save',
    async () => {
      const page = await openPage(pet);
      // The switch starts the game anew, recording.
      await Promise.all([page.waitForEvent('load'), page.locator('#record').click()]);
      // A click, not check(): the click reloads the page, and check() reads the switch back
      // from a page that may be going; the new page is asked instead.
      await page.waitForFunction(() => document.getElementById('record')?.checked);
      await page.waitForFunction(() => window.kudlenPage?.started());
      await press(page, 'Space', 1000);
      await press(page, 'ArrowRight');
      await press(page, 'Enter', 60000);
      await press(page, 'Escape', 10000);
      const [download] = await Promise.all([page.waitForEvent('download'),
        page.click('#recording')]);
      assert.equal(download.suggestedFilename(), 'kudlen-game.txt');
      const recording = join(scratch, 'page-game.txt'), shot = join(scratch, 'replayed.png');
      await download.saveAs(recording);

      const folder = join(scratch, 'replayed');
      rmSync(folder, {recursive: true, force: true});
      execFileSync('mkdir', ['-p', folder]);
      const run = spawnSync(join(buildDir, 'kudlen-replay'), ['--dir', folder, '--play', recording,
        '--screenshot', shot], {encoding: 'utf8'});
      assert.equal(run.status, 0, `kudlen-replay --play: ${run.stderr}`);
      assert.equal(hex(readFileSync(join(folder, 'kudlen.dat'))), await stored(page), 'the save');
      assert.equal(await canvasDifference(page, shot), 0, 'the last picture, pixel for pixel');
      await page.context().close();
    });

test('the rules under the picture are the README\'s table', async () => {
  const readme = readFileSync(new URL('../../README.md', import.meta.url), 'utf8');
  const rows = readme.split('\n').filter((l) => /^\| (Feed|Cure|Play|Sleep|Clean|Wash) \|/.test(l))
      .map((l) => l.split('|').slice(1, -1).map((c) => c.trim()));
  assert.equal(rows.length, 6);
  const page = await openPage(pet);
  const shown = await page.locator('#rules tbody tr').evaluateAll((trs) =>
    trs.map((tr) => Array.from(tr.children, (cell) => cell.textContent)));
  assert.deepEqual(shown, rows);
  await page.context().close();
});
