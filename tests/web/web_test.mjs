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
import {cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {startServer} from '../../tools/serve_web.mjs';
import {chromiumDriverOrSkip, findChromium} from './browser.mjs';

const [buildDir, siteDir] = process.argv.slice(2).map((p) => resolve(p));
// Without the web build or the browser driver there is nothing to test here (exit 77: skipped).
if (!existsSync(join(siteDir, 'kudlen.wasm'))) {
  console.log(`web test skipped: no web build in ${siteDir} (make web)`);
  process.exit(77);
}
const chromium = await chromiumDriverOrSkip('web test');
const replay = join(buildDir, 'kudlen-replay');
const SIZE_GOAL = 200 * 1024;  // the whole site, compressed as served
const PICTURE_WAIT_MS = 15000;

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
    // Placed on the pauses' timeline: only a page stalled longer than half a pause stretches one.
    assert.ok(Math.abs(ms - want[i][1]) <= 2, `tone ${i + 1}: ${hertz} Hz for ${ms} ms, not ${want[i][1]}`);
  });
}

const hex = (bytes) => Buffer.from(bytes).toString('hex');

// ---- The page ----

// A tab of its own (a fresh browser profile), with `save` in its storage at the first load.
async function openGame(save, query = '?speaker-log') {
  const context = await browser.newContext({acceptDownloads: true, viewport: {width: 1280, height: 1000}});
  if (save) {
    await context.addInitScript((h) => {
      if (!sessionStorage.getItem('kudlen-test-seeded')) {
        sessionStorage.setItem('kudlen-test-seeded', '1');
        localStorage.setItem('kudlen.dat', h);
      }
    }, hex(save));
  }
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
function canvasDifference(page, png) {
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], {type: 'image/png'}),
        {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const scratch = new OffscreenCanvas(image.width, image.height);
    const sc = scratch.getContext('2d');
    sc.drawImage(image, 0, 0);
    const want = sc.getImageData(0, 0, image.width, image.height).data;
    const canvas = document.getElementById('screen');
    if (canvas.width !== image.width || canvas.height !== image.height) return -1;
    const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let differ = 0;
    for (let i = 0; i < got.length; i += 4) {
      if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) ++differ;
    }
    return differ;
  }, png.toString('base64'));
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
  await page.close();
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
  // The game goes on after a refusal.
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
