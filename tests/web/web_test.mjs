// The web build played in headless Chromium as a person would, by keys and by taps on the
// on-screen buttons. Every picture on the canvas must equal, pixel for pixel, what kudlen-replay
// draws for the same keys; the speaker log must hold the same tones; the pet must be kept in the
// browser across a reload and a closed tab, and move in and out through the save links.
//
// usage: node tests/web/web_test.mjs BUILD_DIR SITE_DIR
// The browser is the chromium on PATH, or KUDLEN_CHROMIUM.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, truncateSync, writeFileSync}
  from 'node:fs';
import {tmpdir} from 'node:os';
import {fileURLToPath} from 'node:url';
import {delimiter, join, resolve} from 'node:path';
import {startServer} from '../../tools/serve_web.mjs';
import {playKeys, storeSave} from './browser.mjs';

const [buildDir, siteDir] = process.argv.slice(2).map((p) => resolve(p));
// Without the web build or the browser driver there is nothing to test here (exit 77: skipped).
if (!existsSync(join(siteDir, 'kudlen.wasm'))) {
  console.log(`web test skipped: no web build in ${siteDir} (make web)`);
  process.exit(77);
}
let chromium;
try {
  ({chromium} = await import('playwright-core'));
} catch {
  console.log('web test skipped: playwright-core is not installed (make web-test-deps)');
  process.exit(77);
}
const replay = join(buildDir, 'kudlen-replay');
// The whole site, compressed as served: the game, and around it the status, the calendar, the
// reminders, the diary and its chart (which brought it from about 198 KB to 207 KB).
const SIZE_GOAL = 216 * 1024;
const PICTURE_WAIT_MS = 40000;

function findChromium() {
  if (process.env.KUDLEN_CHROMIUM) return process.env.KUDLEN_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (existsSync(join(dir, name))) return join(dir, name);
    }
  }
  return null;
}

const scratch = mkdtempSync(join(tmpdir(), 'kudlen-web-test-'));
let server, browser;

// ---- What kudlen-replay makes of the keys ----

function yesterday() {
  const d = new Date(Date.now() - 24 * 3600 * 1000);
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

// A folder with the data files and, when given, a save file.
function gameDir(name, save) {
  const dir = join(scratch, name);
  rmSync(dir, {recursive: true, force: true});
  cpSync(join(buildDir, 'EGAVGA.BGI'), join(dir, 'EGAVGA.BGI'));
  cpSync(join(buildDir, 'LITT.CHR'), join(dir, 'LITT.CHR'));
  if (save) writeFileSync(join(dir, 'kudlen.dat'), save);
  return dir;
}

// kudlen-replay's picture (PNG bytes), speaker log and save file after `keys`, from `save`.
function reference(name, save, keys, clock) {
  const dir = gameDir('ref-' + name, save);
  const shot = join(scratch, name + '.png'), tones = join(scratch, name + '.tones');
  const args = ['--dir', dir, '--keys', keys, '--screenshot', shot, '--speaker-log', tones];
  if (clock) args.push('--clock', clock);
  spawnSync(replay, args, {stdio: 'ignore'});
  const saved = join(dir, 'kudlen.dat');
  return {
    png: readFileSync(shot),
    tones: readFileSync(tones, 'utf8'),
    save: existsSync(saved) ? readFileSync(saved) : null,
  };
}

// "MS on HZ" / "MS off" lines into [hertz, ms] per tone; a line of another form fails.
function tones(log) {
  const lines = log.split('\n').filter((l) => l !== '');
  const switches = lines.map((line) => {
    const m = /^(\d+\.\d{3}) (?:on ([1-9]\d*)|off)$/.exec(line);
    assert.ok(m, `speaker log line "${line}"`);
    return {ms: Number(m[1]), hertz: m[2] ? Number(m[2]) : 0};
  });
  const result = [];
  for (let i = 0; i + 1 < switches.length; ++i) {
    if (switches[i].hertz) result.push([switches[i].hertz, switches[i + 1].ms - switches[i].ms]);
  }
  return result;
}

function assertSameTones(logged, expected) {
  const got = tones(logged), want = tones(expected);
  assert.deepEqual(got.map((t) => t[0]), want.map((t) => t[0]), 'the pitches of the tones');
  got.forEach(([hertz, ms], i) => {
    // Placed on the pauses' timeline, on the real clock: a machine that holds the page's thread
    // for some milliseconds between a pause and the switch after it stretches a tone by that much.
    // The exact moments are held by the whole-games table, on the page's own stopped clock.
    assert.ok(Math.abs(ms - want[i][1]) <= 10, `tone ${i + 1}: ${hertz} Hz for ${ms} ms, not ${want[i][1]}`);
  });
}

const hex = (bytes) => Buffer.from(bytes).toString('hex');

// ---- The page ----

// A tab of its own (a fresh browser profile), with `save` in its storage at the first load.
async function openGame(save, query = '?speaker-log') {
  const context = await browser.newContext({acceptDownloads: true, viewport: {width: 1280, height: 1000}});
  if (save) await storeSave(context, save);
  // What the speaker's worklet plays, before the volume: its loudest sample so far.
  await context.addInitScript(() => {
    window.speakerPeak = 0;
    const Node = window.AudioWorkletNode;
    if (!Node) return;
    window.AudioWorkletNode = class extends Node {
      constructor(...args) {
        super(...args);
        const analyser = this.context.createAnalyser();
        analyser.fftSize = 32768;
        this.connect(analyser);
        const samples = new Float32Array(analyser.fftSize);
        setInterval(() => {
          analyser.getFloatTimeDomainData(samples);
          for (const s of samples) window.speakerPeak = Math.max(window.speakerPeak, Math.abs(s));
        }, 50);
      }
    };
  });
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(server.url + query);
  return page;
}

// How many pixels of the canvas differ from the PNG; decoded by the browser, read back exactly.
// The canvas holds the picture enlarged by a whole factor: one pixel of each square is read, or,
// with `whole`, every pixel (slow: not while the game plays, whose thread it holds).
function canvasDifference(page, png, whole = false) {
  return page.evaluate(async ([base64, whole]) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], {type: 'image/png'}),
        {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const scratch = new OffscreenCanvas(image.width, image.height);
    const sc = scratch.getContext('2d');
    sc.drawImage(image, 0, 0);
    const want = sc.getImageData(0, 0, image.width, image.height).data;
    let canvas = document.getElementById('screen');
    const factor = canvas.width / image.width;
    if (!Number.isInteger(factor) || canvas.height !== image.height * factor) return -1;
    if (!whole && factor > 1) {
      const shrunk = new OffscreenCanvas(image.width, image.height);
      const context = shrunk.getContext('2d');
      context.imageSmoothingEnabled = false;
      context.drawImage(canvas, 0, 0, image.width, image.height);
      canvas = shrunk;
    }
    const f = canvas.width / image.width;
    const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let differ = 0;
    for (let y = 0; y < canvas.height; ++y) {
      for (let x = 0; x < canvas.width; ++x) {
        const i = 4 * (y * canvas.width + x);
        const j = 4 * (Math.floor(y / f) * image.width + Math.floor(x / f));
        if (got[i] !== want[j] || got[i + 1] !== want[j + 1] || got[i + 2] !== want[j + 2]) ++differ;
      }
    }
    return differ;
  }, [png.toString('base64'), whole]);
}

// The canvas comes to show the picture (the game may still be drawing).
async function expectPicture(page, ref, what) {
  const until = Date.now() + PICTURE_WAIT_MS;
  let differ;
  while ((differ = await canvasDifference(page, ref.png)) !== 0 && Date.now() < until) {
    await page.waitForTimeout(50);
  }
  assert.equal(differ, 0, `the canvas never showed ${what} (${differ} pixels differ)`);
}

const stored = (page) => page.evaluate(() => localStorage.getItem('kudlen.dat'));

async function waitForEnd(page) {
  await page.getByRole('button', {name: 'Play again'}).waitFor({timeout: 20000});
}

async function tap(page, label) {
  await page.getByRole('button', {name: label, exact: true}).click();
}

// ---- The table of whole games (tests/whole_games.txt), as every front end plays it ----

const GOLDEN = new URL('../golden/games/', import.meta.url);
// The page's rows, from the table's one reader (kudlen-game-rows, in the build folder).
const TABLE = fileURLToPath(new URL('../whole_games.txt', import.meta.url));
const gameRows = (...args) => execFileSync(join(buildDir, 'kudlen-game-rows'), [...args, TABLE, 'page'],
    {encoding: 'utf8'});
const wholeGames = gameRows().split('\n').filter((line) => line).map((line) => {
  const [name, clock, save, keys, exit] = line.split('\t');
  return {name, clock, save, keys: keys ? keys.split(',') : [], exit: Number(exit)};
});
const pageRowsMarked = Number(gameRows('--count'));
const golden = (name, ext) => {
  const file = new URL(name + ext, GOLDEN);
  return existsSync(file) ? readFileSync(file) : null;
};
// The save a row starts from: none, or the save another row ends with, whole or its first bytes.
function startingSave(column) {
  if (column === '-') return null;
  const [row, length] = column.slice(1).split('/');
  if (length === undefined) return golden(row, '.dat');
  const bytes = golden(row, '.dat') || Buffer.alloc(0);
  const cut = Buffer.alloc(Number(length));
  bytes.copy(cut, 0, 0, Math.min(bytes.length, cut.length));
  return cut;
}
// A fresh profile whose stored save is `stored` (a string as localStorage holds it, or null), on
// the page's own clock, set to `clock` and stopped there; `init` runs in the page before it.
async function openAt(clock, stored, init) {
  const context = await browser.newContext({timezoneId: 'UTC', viewport: {width: 1280, height: 1000},
    acceptDownloads: true});
  if (stored !== null) {
    await context.addInitScript((value) => {
      if (!sessionStorage.getItem('kudlen-test-seeded')) {
        sessionStorage.setItem('kudlen-test-seeded', '1');
        localStorage.setItem('kudlen.dat', value);
      }
    }, stored);
  }
  if (init) await context.addInitScript(init);
  const [date, time] = clock.split(' ');
  const start = Date.parse(`${date}T${time}Z`);
  await context.clock.install({time: start - 1000});
  await context.clock.pauseAt(start);
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(server.url + '?speaker-log');
  return page;
}

// One row in a fresh profile, on the page's own clock set to the row's and run as fast as the
// game lets it.
async function playRow(row) {
  const save = startingSave(row.save);
  const page = await openAt(row.clock, save ? hex(save) : null);
  const state = await playKeys(page, row.keys, row.name);
  assert.equal(state.waits === 'ended' ? state.exit : 3, row.exit, `${row.name}: the exit code`);
  const picture = await canvasDifference(page, golden(row.name, '.png'));
  assert.equal(picture, 0, `${row.name}: ${picture} pixels differ from its last picture`);
  assert.equal(await page.evaluate(() => kudlenSpeakerLog()), golden(row.name, '.tones').toString(),
      `${row.name}: the speaker log`);
  // The stop report, which the page shows under the picture.
  const out = golden(row.name, '.out').toString().trim();
  if (![0, 3, 255].includes(row.exit)) {
    assert.ok((await page.locator('#message').textContent()).includes(out), `${row.name}: "${out}"`);
  }
  const saved = golden(row.name, '.dat');
  assert.equal(await stored(page), saved ? hex(saved) : null, `${row.name}: the save kept`);
  // The diary kept beside it, to the second, on the page's clock. A row whose keys run out leaves
  // the game waiting for the next, where kudlen-replay stops: no game has ended, and no line.
  const diary = row.exit === 3 ? null : golden(row.name, '.csv');
  assert.equal(await page.evaluate(() => localStorage.getItem('kudlen-diary.csv')),
      diary ? diary.toString() : null, `${row.name}: the diary kept`);
  await page.context().close();
}

// ---- The tests ----

let pet;  // yesterday's pet, as kudlen-replay left it

before(async () => {
  const executablePath = findChromium();
  assert.ok(executablePath, 'no chromium on PATH (make deps), nor KUDLEN_CHROMIUM');
  const made = gameDir('pet');
  execFileSync(replay, ['--dir', made, '--clock', `${yesterday()} 12:00:00`, '--keys', 'space,esc'],
      {stdio: 'ignore'});
  pet = readFileSync(join(made, 'kudlen.dat'));
  server = await startServer(siteDir);
  browser = await chromium.launch({
    executablePath,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  if (!process.env.KEEP_WEB_TEST) rmSync(scratch, {recursive: true, force: true});
});

test('every whole game of the table, each from an empty profile, as kudlen-replay plays it',
    async () => {
      const rows = wholeGames;
      assert.ok(rows.length > 10 && rows.some((row) => row.name === 'first-visit'));
      // A few rows at a time, each in a context of its own: the time goes on round trips to the
      // browser, one per pause, not on work.
      const queue = [...rows];
      let played = 0;
      await Promise.all(Array.from({length: 4}, async () => {
        while (queue.length) {
          await playRow(queue.shift());
          played += 1;
        }
      }));
      console.log(`web test: ${played} of the whole-games table's rows played`);
      assert.equal(played, pageRowsMarked, 'rows played, of those the table marks for the page');
    });

// The storage's faults: none of them loses a stored pet.
test('a stored value the page cannot read, an empty one, a huge upload, a refused persistence',
    async () => {
      const pet = golden('new-pet-esc', '.dat'), nextDay = golden('next-day-esc', '.dat');
      const day = '2026-03-06 09:00:00';
      const aside = (page) => page.evaluate(() => localStorage.getItem('kudlen.dat.unreadable'));
      const said = (page) => page.locator('#message').textContent();
      const refuse = () => {
        navigator.storage.persisted = async () => false;
        navigator.storage.persist = async () => false;
      };
      const cases = [
        ['an odd number of digits', hex(pet).slice(1), async (page, stored) => {
          assert.ok(await page.locator('#aside').isVisible(), 'the page says it was put aside');
          await playKeys(page, ['space'], 'odd');  // a new pet, its placeholder written
          assert.equal(await aside(page), stored, 'the value kept aside as it was');
          const [download] = await Promise.all([page.waitForEvent('download'),
            page.click('#aside-download')]);
          assert.equal(readFileSync(await download.path(), 'utf8'), stored, 'offered as it is');
        }],
        ['no hexadecimal digits', 'not a pet at all', async (page, stored) => {
          assert.ok(await page.locator('#aside').isVisible());
          await playKeys(page, ['space'], 'not hex');
          assert.equal(await aside(page), stored);
        }],
        ['upper-case digits', hex(pet).toUpperCase(), async (page) => {
          assert.ok(!(await page.locator('#aside').isVisible()));
          await playKeys(page, ['space', 'esc'], 'upper case');
          assert.equal(await stored(page), hex(nextDay), 'the pet loaded and saved');
        }],
        ['an empty value: the game stops with 100, as on a short file', '', async (page) => {
          const state = await playKeys(page, ['space'], 'empty');
          assert.equal(state.exit, 100);
          assert.match(await said(page), /Runtime error 100/);
          await page.getByRole('button', {name: 'Remove it and start anew'}).click();
          await page.getByRole('button', {name: 'Keep it'}).click();
          assert.equal(await stored(page), '', 'declined: the stored save stays');
          await page.getByRole('button', {name: 'Remove it and start anew'}).click();
          await Promise.all([page.waitForEvent('load'),
            page.getByRole('button', {name: 'Remove it', exact: true}).click()]);
          assert.equal(await stored(page), null, 'removed when asked');
        }],
        ['a huge upload', hex(pet), async (page) => {
          const huge = join(scratch, 'huge.dat');
          writeFileSync(huge, '');
          truncateSync(huge, 300 * 1024 * 1024);
          await page.setInputFiles('#upload', huge);
          await page.waitForFunction(() => /314572800 bytes/.test(
              document.getElementById('message').textContent));
          assert.equal(await stored(page), hex(pet), 'the pet kept');
          assert.equal((await playKeys(page, ['space'], 'after huge')).waits, 'key', 'plays on');
        }],
        ['persistence refused: said once', null, async (page) => {
          await playKeys(page, ['space'], 'refused');  // the placeholder: the first save
          await page.waitForFunction(() => /does not promise/.test(
              document.getElementById('message').textContent));
          await page.reload();
          await playKeys(page, ['space', 'esc'], 'refused again');
          assert.doesNotMatch(await said(page), /does not promise/, 'said only once');
        }, refuse],
      ];
      for (const [what, value, check, init] of cases) {
        const page = await openAt(day, value, init);
        await playKeys(page, [], what);  // the title picture
        await check(page, value).catch((e) => {
          e.message = `${what}: ${e.message}`;
          throw e;
        });
        await page.context().close();
      }
    });

// The picture fills the page's free area, 4:3 and centred, at a whole factor of device pixels
// where one fills most of it; every button and link stays on the first screen. A screenshot of
// each is written into the build folder for a person to look at.
test('the picture fills desktops and phones, upright and on their side', async () => {
  const shots = join(buildDir, 'web-screenshots');
  mkdirSync(shots, {recursive: true});
  const menu = golden('first-visit', '.png');
  for (const [width, height] of [[1280, 800], [1920, 1080], [390, 844], [844, 390]]) {
    for (const scale of [1, 2, 3]) {
      const what = `${width}x${height}@${scale}`;
      const context = await browser.newContext({timezoneId: 'UTC', viewport: {width, height},
        deviceScaleFactor: scale, isMobile: width < height || height < 500, hasTouch: width < 1000});
      const start = Date.UTC(2026, 2, 5, 10);
      await context.clock.install({time: start - 1000});
      await context.clock.pauseAt(start);
      const page = await context.newPage();
      await page.goto(server.url);
      await playKeys(page, [], what);
      assert.ok(await page.locator('#hint').isVisible(), `${what}: the line under the title`);
      await playKeys(page, ['space'], what);  // the first visit's greeting, then the menu
      const box = await page.locator('#screen').boundingBox();
      const fit = await page.evaluate(() => {
        const c = document.getElementById('screen');
        return {backing: c.width, rendering: getComputedStyle(c).imageRendering};
      });
      assert.ok(Math.abs(box.width * 3 - box.height * 4) < 1, `${what}: ${box.width} x ${box.height}`);
      assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= width + 0.5 &&
          box.y + box.height <= height + 0.5, `${what}: the picture at ${JSON.stringify(box)}`);
      // Large: it takes most of the screen's width or of its height.
      assert.ok(box.width >= 0.6 * width || box.height >= 0.6 * height, `${what}: ${box.width} wide`);
      // Centred: alone across the screen, or with the controls beside it on a short screen.
      const controls = await page.locator('#controls').boundingBox();
      const beside = controls.x >= box.x + box.width;
      const left = box.x, right = width - (beside ? controls.x + controls.width : box.x + box.width);
      assert.ok(Math.abs(left - right) <= 1, `${what}: ${left} left of the picture, ${right} right`);
      const devicePixels = box.width * scale;
      if (fit.rendering === 'pixelated') {
        assert.ok(Math.abs(devicePixels - fit.backing) < 0.5, `${what}: a whole factor is shown 1:1`);
      } else {
        assert.ok(fit.backing >= devicePixels && fit.backing - 640 < devicePixels,
            `${what}: enlarged to ${fit.backing} to be smoothed down to ${devicePixels}`);
      }
      assert.equal(await canvasDifference(page, menu, true), 0,
          `${what}: the canvas holds the picture, every pixel a square of the factor`);
      for (const control of await page.locator('#pad button, #links > :not(input)').all()) {
        const b = await control.boundingBox();
        assert.ok(b && b.x >= 0 && b.y >= 0 && b.x + b.width <= width + 0.5 &&
            b.y + b.height <= height + 0.5, `${what}: a control at ${JSON.stringify(b)}`);
        assert.ok(b.y >= box.y + box.height - 0.5 || b.x >= box.x + box.width - 0.5,
            `${what}: a control over the picture`);
      }
      await page.screenshot({path: join(shots, `${what}.png`)});
      await context.close();
    }
  }
});

// The canvas's pixels as they are (the enlarged picture), by their digest, and its size.
const canvasPixels = (page) => page.evaluate(async () => {
  const c = document.getElementById('screen');
  const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', data));
  return `${c.width}x${c.height} ${Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('')}`;
});

// A fresh profile of a desktop's or a phone's size whose program (kudlen.js) is held back until
// `release` is called; with `fail`, a request of that name is refused; with `start` (ms since the
// epoch, UTC), the page's clock is set to it and stopped there.
async function openHeld(width, height, scale, {fail, start} = {}) {
  const context = await browser.newContext({viewport: {width, height}, deviceScaleFactor: scale,
    isMobile: width < height, hasTouch: width < 1000, timezoneId: 'UTC'});
  if (start) {
    await context.clock.install({time: start - 1000});
    await context.clock.pauseAt(start);
  }
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await context.route('**/kudlen.js', async (route) => {
    await held;
    await route.continue();
  });
  if (fail) await context.route(`**/${fail}`, (route) => route.abort());
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  // Not to its load: the page's load waits on the program preloaded, which is held back.
  await page.goto(server.url, {waitUntil: 'commit'});
  // The title picture is on the canvas once first_picture.js has run, while the page is read.
  await page.waitForFunction(() => window.kudlenFirst);
  return {context, page, release};
}

test('the title picture is on the canvas before the program comes, the game\'s own pixels; ' +
    'keys pressed meanwhile reach the game', async () => {
  const opening = reference('opening', null, '');
  const saysNothing = join(scratch, 'opening.txt');
  spawnSync(replay, ['--dir', gameDir('opening-text'), '--screen-text', saysNothing], {stdio: 'ignore'});
  for (const [width, height, scale] of [[1280, 800, 1], [390, 844, 3]]) {
    const what = `${width}x${height}@${scale}`;
    const {context, page, release} = await openHeld(width, height, scale);
    assert.equal((await page.evaluate(() => kudlenState())).waits, 'loading', `${what}: no game yet`);
    const drawnAhead = await canvasPixels(page);
    assert.equal(await canvasDifference(page, opening.png, true), 0, `${what}: the title picture`);
    assert.ok(await page.locator('#hint').isVisible(), `${what}: the line under the title`);
    // What a screen reader hears of the title: what the game says of it.
    assert.equal(await page.locator('#screen-text').textContent(), readFileSync(saysNothing, 'utf8'));
    release();
    await page.waitForFunction(() => kudlenState().waits === 'key');
    assert.equal(await canvasPixels(page), drawnAhead, `${what}: the game's own first picture`);
    await context.close();
  }

  // Keys pressed while only the title drawn ahead shows wait for the game, in order (the
  // greeting's pauses run at once on the page's stopped clock).
  const {context, page, release} = await openHeld(1280, 800, 1, {start: Date.UTC(2026, 2, 5, 10)});
  await page.keyboard.press('Space');
  await page.keyboard.press('ArrowRight');
  assert.ok(!(await page.locator('#hint').isVisible()), 'the line under the title, once a key waits');
  release();
  await playKeys(page, [], 'keys pressed early');
  assert.equal(await canvasDifference(page, reference('early-keys', null, 'space,right',
      '2026-03-05 10:00:00').png), 0, 'the picture after the keys pressed early');
  await context.close();

  // A page whose modules never come keeps the title picture and says why.
  const broken = await openHeld(1280, 800, 1, {fail: 'page.js'});
  broken.release();
  await broken.page.waitForFunction(() => document.readyState === 'complete');
  assert.equal(await canvasDifference(broken.page, opening.png, true), 0, 'the title picture stays');
  assert.match(await broken.page.locator('#message').textContent(), /^Kudlen cannot start: /);
  await broken.context.close();
});

test('a game by keys: pictures, tones and the save as kudlen-replay has them', async () => {
  const steps = [['', null], ['space', 'Space'], ['space,right', 'ArrowRight'],
    ['space,right,f1', 'F1'], ['space,right,f1,space', 'Space'],
    ['space,right,f1,space,enter', 'Enter']];
  const page = await openGame(pet);
  for (const [keys, key] of steps) {
    if (key) await page.keyboard.press(key);
    await expectPicture(page, reference(keys || 'opening', pet, keys), `the picture after "${keys}"`);
  }
  await page.keyboard.press('Escape');
  await waitForEnd(page);
  const left = reference('esc', pet, 'space,right,f1,space,enter,esc');
  assert.equal(await stored(page), hex(left.save), 'the save kept in the browser');
  assertSameTones(await page.evaluate(() => kudlenSpeakerLog()), left.tones);
  assert.ok(await page.evaluate(() => speakerPeak) > 0.9, 'the tones were heard');

  // The next visit finds the pet and reckons from where it was left.
  await Promise.all([page.waitForEvent('load'), tap(page, 'Play again')]);
  await expectPicture(page, reference('opening', pet, ''), 'the opening picture');
  await page.keyboard.press('Space');
  await expectPicture(page, reference('again', left.save, 'space'), 'the kept pet after a reload');
  await page.context().close();
});

test('closing the tab keeps a whole pet, as closing the window does', async () => {
  const page = await openGame(pet);
  // At the opening picture there is no pet in memory yet: nothing is written.
  await expectPicture(page, reference('opening', pet, ''), 'the opening picture');
  await page.reload();
  await expectPicture(page, reference('opening', pet, ''), 'the opening picture');
  assert.equal(await stored(page), hex(pet), 'a reload at the opening picture');
  await page.keyboard.press('Space');
  await expectPicture(page, reference('menu', pet, 'space'), 'the menu');
  await page.keyboard.press('ArrowRight');
  await expectPicture(page, reference('right', pet, 'space,right'), 'the menu after Right');
  await page.reload();
  await expectPicture(page, reference('opening', pet, ''), 'the opening picture');
  const closed = reference('closed', pet, 'space,right,esc');
  assert.equal(await stored(page), hex(closed.save), 'the pet saved as Esc saves it');
  await page.context().close();
});

test('Ctrl+Break ends the game at once and saves nothing, closing the tab then neither', async () => {
  const page = await openGame(pet);
  await expectPicture(page, reference('opening', pet, ''), 'the opening picture');
  await page.keyboard.press('Space');
  await expectPicture(page, reference('menu', pet, 'space'), 'the menu');
  await page.keyboard.press('Control+Pause');
  await waitForEnd(page);
  assert.match(await page.locator('#message').textContent(), /Ctrl\+Break/);
  await page.reload();
  assert.equal(await stored(page), hex(pet), 'the save after a break');
  await page.context().close();
});

test('one game at a time in a browser', async () => {
  const page = await openGame(pet);
  await expectPicture(page, reference('opening', pet, ''), 'the opening picture');
  const second = await page.context().newPage();
  await second.goto(server.url);
  await second.getByText('already open in another tab').waitFor();
  assert.equal(await second.evaluate(() => typeof Module.FS), 'undefined', 'a second game started');
  // The title drawn ahead shows, without the line that asks for a key, and keeps no key.
  assert.ok(!(await second.locator('#hint').isVisible()), 'the line under the title, in the second tab');
  await second.keyboard.press('Space');
  await page.close();
  await second.waitForFunction(() => kudlenPage.started());
  await expectPicture(second, reference('opening', pet, ''), 'the opening picture, once the first is closed');
  await second.context().close();
});

test('taps on the buttons are keys; N asks first', async () => {
  const page = await openGame(pet);
  const steps = [['enter', 'Enter'], ['enter,right', 'Right'], ['enter,right,f1', 'F1'],
    ['enter,right,f1,enter', 'Enter'], ['enter,right,f1,enter,left', 'Left']];
  await expectPicture(page, reference('opening', pet, ''), 'the opening picture');
  for (const [keys, label] of steps) {
    await tap(page, label);
    await expectPicture(page, reference('tap-' + keys, pet, keys), `the picture after taps "${keys}"`);
  }
  for (const button of await page.locator('#pad button').all()) {
    const box = await button.boundingBox();
    assert.ok(box.width >= 44 && box.height >= 44, `a button of ${box.width} x ${box.height}`);
  }
  await tap(page, 'N');
  await page.getByRole('button', {name: 'Keep Kudlen'}).click();
  await page.waitForTimeout(300);
  assert.equal(await stored(page), hex(pet), 'N declined: the pet is kept');
  await tap(page, 'N');
  await page.getByRole('button', {name: 'Give up'}).click();
  await page.waitForFunction(() => localStorage.getItem('kudlen.dat') === null, null, {timeout: 5000});
  assert.deepEqual(tones(await page.evaluate(() => kudlenSpeakerLog())).map((t) => t[0]),
      [50, 200, 200, 50, 200], 'Right, F1 in and out, Left, N');
  await page.context().close();
});

test('the save moves out and in through the links; a wrong file is refused', async () => {
  const page = await openGame(pet);
  await expectPicture(page, reference('opening', pet, ''), 'the opening picture');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  assert.equal(download.suggestedFilename(), 'kudlen.dat');
  assert.equal(hex(readFileSync(await download.path())), hex(pet), 'the downloaded save');

  for (const [name, bytes] of [['short.dat', Buffer.from('not a pet')],
    ['zeros.dat', Buffer.alloc(62)]]) {
    await page.setInputFiles('#upload', {name, mimeType: 'application/octet-stream', buffer: bytes});
    await page.waitForFunction((n) => document.getElementById('message').textContent.includes(n) &&
        /not a Kudlen save file/.test(document.getElementById('message').textContent), name);
    assert.equal(await stored(page), hex(pet), `${name} refused: the pet is kept`);
  }
  // The game goes on after a refusal, once the picture has the focus again.
  await page.locator('#screen').click();
  await page.keyboard.press('Space');
  await expectPicture(page, reference('menu', pet, 'space'), 'the menu after a refused file');

  // Another pet, from the desktop game: three days away.
  const threeDays = new Date(Date.now() - 3 * 24 * 3600 * 1000).toISOString().slice(0, 10);
  const other = gameDir('other');
  spawnSync(replay, ['--dir', other, '--clock', `${threeDays} 09:00:00`, '--keys', 'space,right,enter,esc'],
      {stdio: 'ignore'});
  const otherPet = readFileSync(join(other, 'kudlen.dat'));
  await Promise.all([
    page.waitForEvent('load'),
    (async () => {
      await page.setInputFiles('#upload', {name: 'kudlen.dat', mimeType: 'application/octet-stream',
        buffer: otherPet});
      await page.getByRole('button', {name: 'Load it'}).click();
    })(),
  ]);
  assert.equal(await stored(page), hex(otherPet), 'the loaded save kept in the browser');
  await expectPicture(page, reference('opening', pet, ''), 'the opening picture');
  await page.keyboard.press('Space');
  await expectPicture(page, reference('loaded', otherPet, 'space'), 'the loaded pet');
  await page.context().close();
});

test('small to load, and plays offline once loaded', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  const responses = [];
  page.on('response', (r) => responses.push(r));
  await page.goto(server.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  let total = 0;
  for (const r of responses) total += (await r.request().sizes()).responseBodySize;
  assert.ok(total < SIZE_GOAL, `the page took ${total} bytes`);
  console.log(`web test: the page and its program took ${total} bytes`);
  assert.ok(responses.some((r) => r.url().endsWith('.wasm')), 'the program was loaded');

  await context.setOffline(true);
  await page.reload();
  // The game's own picture, not only the title drawn ahead: its program came from the cache.
  await page.waitForFunction(() => kudlenState().waits === 'key');
  await expectPicture(page, reference('opening', null, ''), 'the opening picture offline');
  await context.close();
});

test('the speaker renders the window build\'s square wave', async () => {
  const RATE = 48000, SAMPLES = 3000;
  // A tone, a click (on and at once off: held 0.1 ms), and a tone changing pitch mid-way, at
  // fractional sample positions.
  const switches = [[10.3, 1000], [500, 0], [800, 3000], [800.2, 0], [1000, 440], [1500.5, 2000],
    [2200.75, 0]];
  const want = execFileSync(join(buildDir, 'kudlen-square-wave'),
      [String(RATE), String(SAMPLES), ...switches.map(([at, hz]) => `${at}:${hz}`)], {encoding: 'utf8'})
      .trim().split('\n').map(Number);
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(server.url);
  const got = await page.evaluate(async ([rate, samples, list]) => {
    const c = new OfflineAudioContext(1, samples, rate);
    await c.audioWorklet.addModule('speaker_worklet.js');
    const wasm = await (await fetch('speaker.wasm')).arrayBuffer();
    const node = new AudioWorkletNode(c, 'kudlen-speaker', {numberOfInputs: 0,
      outputChannelCount: [1], processorOptions: {wasm, switches: list.map(([at, hz]) => [at / rate, hz])}});
    node.connect(c.destination);
    return Array.from((await c.startRendering()).getChannelData(0));
  }, [RATE, SAMPLES, switches]);
  assert.equal(got.length, want.length);
  let worst = 0, at = 0;
  got.forEach((s, i) => { if (Math.abs(s - want[i]) > worst) [worst, at] = [Math.abs(s - want[i]), i]; });
  assert.ok(worst < 1e-4, `sample ${at} is ${got[at]}, the window build's ${want[at]}`);
  // Not silence: the tones are there at full scale.
  assert.ok(Math.max(...got) > 0.9 && Math.min(...got) < -0.9, 'the wave swings to full scale');
  await context.close();
});
