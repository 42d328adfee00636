// The page for every player: by keyboard alone, with a screen reader, on a phone. axe-core checks
// every state of the page at a desktop and a phone size; nothing is wider than the screen at 320
// and 390 CSS pixels; nothing moves while the page loads (layout-shift entries); a control is
// there only once it acts; the game's picture and the stored save never change by a key pressed
// on one of the page's controls.
//
// usage: node tests/web/page_access_test.mjs BUILD_DIR SITE_DIR
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {startServer} from '../../tools/serve_web.mjs';
import {CHROMIUM_ARGS, chromiumDriver, findChromium, playKeys, storeSave} from './browser.mjs';

const [buildDir, siteDir] = process.argv.slice(2).map((p) => resolve(p));
const chromium = await chromiumDriver('page access test', join(siteDir, 'kudlen.wasm'));
const AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const DAY = '2026-03-05 10:00:00';
const DESKTOP = {width: 1280, height: 800}, PHONE = {width: 390, height: 844};
const NARROW = {width: 320, height: 640};
const scratch = mkdtempSync(join(tmpdir(), 'kudlen-page-access-'));
let server, browser;

// The save kudlen-replay leaves after `keys` at `clock`, and the lines it says for a screen
// reader.
function replay(name, clock, keys, save) {
  const dir = join(scratch, name);
  cpSync(join(buildDir, 'EGAVGA.BGI'), join(dir, 'EGAVGA.BGI'));
  cpSync(join(buildDir, 'LITT.CHR'), join(dir, 'LITT.CHR'));
  if (save) cpSync(save, join(dir, 'kudlen.dat'));
  const text = join(scratch, name + '.txt');
  spawnSync(join(buildDir, 'kudlen-replay'), ['--dir', dir, '--clock', clock, '--keys', keys,
    '--screen-text', text], {stdio: 'ignore'});
  return {save: readFileSync(join(dir, 'kudlen.dat')), said: readFileSync(text, 'utf8')};
}
let pet;  // a pet left with Esc on DAY

// A fresh profile at `size` on the page's clock, paused at `clock`; `stored` (bytes, or a string
// as localStorage holds it) kept in it. Every layout shift is counted from the first paint.
async function open(size, {stored = null, clock = DAY, path = ''} = {}) {
  const context = await browser.newContext({timezoneId: 'UTC', viewport: size,
    isMobile: size.width < 500, hasTouch: size.width < 500});
  if (typeof stored === 'string') {
    await context.addInitScript((v) => localStorage.setItem('kudlen.dat', v), stored);
  } else if (stored) {
    await storeSave(context, stored);
  }
  await context.addInitScript(() => {
    // The browser's own timers, for axe-core, which waits on them, beside the page's stopped clock.
    window.realTimers = Object.fromEntries(['setTimeout', 'clearTimeout', 'requestAnimationFrame',
      'cancelAnimationFrame'].map((name) => [name, window[name].bind(window)]));
    window.layoutShifts = [];
    new PerformanceObserver((list) => window.layoutShifts.push(...list.getEntries()
        .map((e) => ({value: e.value, nodes: e.sources.map((s) => s.node?.id || s.node?.nodeName)}))))
        .observe({type: 'layout-shift', buffered: true});
  });
  const start = Date.parse(clock.replace(' ', 'T') + 'Z');
  await context.clock.install({time: start - 1000});
  await context.clock.pauseAt(start);
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(server.url + path);
  return page;
}

// axe-core's findings in the page as it stands, and anything wider than the screen.
async function check(page, what) {
  if (!(await page.evaluate(() => !!window.axe))) await page.addScriptTag({content: AXE});
  const found = await page.evaluate(async () => {
    const stopped = {};
    for (const [name, real] of Object.entries(realTimers)) [stopped[name], window[name]] = [window[name], real];
    try {
      return (await axe.run(document)).violations
          .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    } finally {
      Object.assign(window, stopped);
    }
  });
  assert.deepEqual(found, [], `${what}: axe-core`);
  const wide = await page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const out = [];
    if (document.documentElement.scrollWidth > width) out.push('the page scrolls sideways');
    for (const e of document.querySelectorAll('main *, #status *, #help-text *, dialog[open] *')) {
      const box = e.getBoundingClientRect();
      if (box.width && (box.right > width + 0.5 || box.left < -0.5) &&
          !e.closest('details:not([open])')) out.push(`${e.id || e.nodeName} ${box.left}-${box.right}`);
      if (e.closest('.reader-only')) continue;  // there to be read, not seen
      if (e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).overflowX !== 'visible' &&
          !e.closest('#rules')) out.push(`${e.id || e.nodeName} scrolls sideways`);
    }
    return out;
  });
  assert.deepEqual(wide, [], `${what}: wider than the screen`);
}

const state = (page) => page.evaluate(() => kudlenState());
// The game runs on until `wanted` ('key' or 'pause' past its first one).
async function runTo(page, wanted) {
  for (let i = 0; i < 2000; ++i) {
    const s = await page.evaluate(() => ({...kudlenState(), now: performance.now()}));
    if (s.waits === wanted || s.waits === 'ended') return s;
    if (s.waits === 'pause') await page.clock.runFor(Math.max(1, Math.ceil(s.untilMs - s.now)));
    else await new Promise((r) => setTimeout(r, 10));
  }
  throw new Error(`never came to ${wanted}`);
}

before(async () => {
  pet = replay('pet', DAY, 'space,esc').save;
  writeFileSync(join(scratch, 'pet.dat'), pet);
  server = await startServer(siteDir);
  browser = await chromium.launch({executablePath: findChromium(), args: CHROMIUM_ARGS});
});
after(async () => {
  await browser?.close();
  server?.close();
  rmSync(scratch, {recursive: true, force: true});
});

// Every state of the page, at each size; the phone sizes also for the widths.
test('axe-core finds nothing in any state of the page, and nothing is wider than the screen',
    async () => {
      const petFile = join(scratch, 'pet.dat');
      const dying = replay('dying', '2026-02-20 10:00:00', 'space,esc');
      await Promise.all([DESKTOP, PHONE, NARROW].map(async (size) => {
        const at = `${size.width} x ${size.height}`;
        // A first visit: the title, the greeting, the menu with the status under it, the help
        // page with its text, an animation, the question before a new pet.
        let page = await open(size);
        await runTo(page, 'key');
        await check(page, `${at}, the title`);
        await page.keyboard.press('Space');
        await page.clock.runFor(100);
        assert.equal((await state(page)).waits, 'pause');
        await check(page, `${at}, the greeting`);
        await runTo(page, 'key');
        await page.keyboard.press('F1');
        await runTo(page, 'key');
        const help = page.locator('#help-text');
        await help.waitFor();
        assert.ok((await help.textContent()).includes('HOW TO PLAY:'), `${at}: the help page's text`);
        await check(page, `${at}, the help page`);
        await page.keyboard.press('Space');
        await runTo(page, 'key');
        await help.waitFor({state: 'hidden'});
        await page.keyboard.press('Enter');
        await page.clock.runFor(50);
        assert.equal((await state(page)).waits, 'pause');
        await check(page, `${at}, an animation`);
        await runTo(page, 'key');
        await page.getByRole('button', {name: 'N', exact: true}).click();
        await page.locator('#new-pet[open]').waitFor();
        await check(page, `${at}, the question before a new pet`);
        await page.keyboard.press('Escape');
        await page.context().close();

        // A kept pet: the menu with its status under it; a pet from a file in its place.
        page = await open(size, {stored: pet});
        await playKeys(page, ['space'], 'kept');
        await page.locator('#status-report').scrollIntoViewIfNeeded();
        await page.locator('#status-report li').first().waitFor();
        await check(page, `${at}, the menu and the status`);
        await page.setInputFiles('#upload', petFile);
        await page.locator('#replace[open]').waitFor();
        await check(page, `${at}, the question before a loaded pet`);
        await page.context().close();

        // A pet from another device, its report scrolled by keys.
        page = await open(size, {stored: pet});
        await runTo(page, 'key');
        const fragment = await page.evaluate(async (digits) => (await import('./status_module.js'))
            .petLink(Uint8Array.from(digits.match(/../g), (b) => parseInt(b, 16))), pet.toString('hex'));
        await page.context().close();
        page = await open(size, {stored: pet, path: '#' + fragment});
        await page.locator('#incoming[open]').waitFor();
        await page.locator('#incoming-report li').first().waitFor();
        await check(page, `${at}, the pet from another device`);
        const report = page.locator('#incoming-report');
        const scrolls = await report.evaluate((e) => e.scrollHeight > e.clientHeight);
        if (scrolls) {
          await report.focus();
          await page.keyboard.press('PageDown');
          await page.waitForFunction(() => document.getElementById('incoming-report').scrollTop > 0);
        }
        await page.context().close();

        // The storage's rescues: a value put aside, a save the game stops on and its question.
        page = await open(size, {stored: 'not a pet'});
        await runTo(page, 'key');
        assert.ok(await page.locator('#aside').isVisible());
        await check(page, `${at}, a stored value put aside`);
        await page.context().close();
        page = await open(size, {stored: ''});
        await playKeys(page, ['space'], 'stuck');
        await page.getByRole('button', {name: 'Remove it and start anew'}).waitFor();
        await check(page, `${at}, a stored save the game stops on`);
        await page.getByRole('button', {name: 'Remove it and start anew'}).click();
        await page.locator('#remove[open]').waitFor();
        await check(page, `${at}, the question before removing it`);
        await page.context().close();

        // The ending.
        page = await open(size, {stored: dying.save, clock: DAY});
        await playKeys(page, ['space'], 'ending');
        await check(page, `${at}, the ending`);
        await playKeys(page, ['space'], 'after the ending');
        await page.getByRole('button', {name: 'Play again'}).waitFor();
        await check(page, `${at}, after the ending`);
        await page.context().close();
      }));
    });

test('nothing moves while the page loads', {timeout: 60000}, async () => {
  for (const size of [DESKTOP, PHONE, NARROW]) {
    for (const stored of [null, pet]) {
      const page = await open(size, {stored});
      await runTo(page, 'key');
      await page.locator('#status:not(.unfilled)').waitFor();  // its first report, made at the start
      await page.evaluate(() => new Promise((r) =>
          realTimers.requestAnimationFrame(() => realTimers.setTimeout(r, 50))));
      const shifts = await page.evaluate(() => window.layoutShifts);
      assert.deepEqual(shifts, [], `${size.width} x ${size.height}: layout shifts`);
      await page.context().close();
    }
  }
});

// The picture and the stored save, to see that a key on a control left both as they were.
const game = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let sum = 0;
  for (let i = 0; i < data.length; i += 4) sum = (sum * 31 + data[i] + 7 * data[i + 1] + 13 * data[i + 2]) >>> 0;
  return {picture: sum, save: localStorage.getItem('kudlen.dat')};
});
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  return e === document.body ? 'body' : e.id || e.textContent.trim() || e.nodeName;
});

test('the page by keyboard alone: every control, and back to the game', {timeout: 90000},
    async () => {
  const page = await open(DESKTOP, {stored: pet});
  await runTo(page, 'key');
  assert.equal(await focused(page), 'screen', 'the game has the focus at the start');
  await page.keyboard.press('Space');
  await runTo(page, 'key');
  page.on('download', () => {});
  page.on('filechooser', () => {});

  // Forward through the page with Tab until the game again; Enter and Space on each control.
  const order = [];
  for (let i = 0; i < 40; ++i) {
    await page.keyboard.press('Tab');
    const at = await focused(page);
    if (at === 'screen') break;
    if (at === 'body') continue;  // past the end: the next Tab starts from the top
    order.push(at);
    for (const key of at === 'record' ? ['Enter'] : ['Enter', 'Space', 'Enter', 'Space']) {
      const before = await game(page);
      const chooser = at === 'upload-button' && key === 'Enter' ?
        page.waitForEvent('filechooser', {timeout: 3000}) : null;
      await page.keyboard.press(key);
      await page.clock.runFor(300);
      if (chooser) assert.ok(await chooser, 'Load save opens the file chooser');
      assert.deepEqual(await game(page), before, `${key} on "${at}" left the game as it was`);
      if (await page.evaluate(() => !!document.querySelector('dialog[open]'))) {
        await page.keyboard.press('Escape');
      }
      assert.equal(await focused(page), at, `${key} on "${at}": the focus stays`);
    }
  }
  for (const control of ['upload-button', 'sound', 'download', 'calendar', 'send', 'record',
    'The rules']) {
    assert.ok(order.includes(control), `"${control}" reached by Tab (${order.join(', ')})`);
  }
  assert.ok(!order.some((c) => /^(Left|Right|Enter|F1|N|Esc)$/.test(c)),
      'the on-screen keys are for taps, not in the keyboard\'s way');

  // Back again with Shift+Tab, through the same controls in the other order, to the game.
  const back = [];
  for (let i = 0; i < 40; ++i) {
    await page.keyboard.press('Shift+Tab');
    const at = await focused(page);
    if (at === 'screen') break;
    if (at !== 'body') back.push(at);
  }
  assert.equal(await focused(page), 'screen', 'Shift+Tab comes back to the game');
  assert.deepEqual([...new Set(back)].reverse(), [...new Set(order)], 'the same controls back');
  const before = await game(page);
  await page.keyboard.press('ArrowRight');
  await runTo(page, 'key');
  assert.notEqual((await game(page)).picture, before.picture, 'the game takes its keys again');

  // A dialog takes the focus and gives it back; Esc answers no.
  await page.locator('#sound').focus();
  await page.getByRole('button', {name: 'N', exact: true}).click();
  assert.equal(await focused(page), 'Keep Kudlen', 'the focus in the dialog');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(page), 'Give up');
  await page.keyboard.press('Escape');
  assert.equal(await focused(page), 'sound', 'the focus back where it was');
  assert.equal((await game(page)).save, before.save, 'Esc in the dialog: the pet kept');
  // "Load save" by keys: the file chooser, then the question, which Esc answers no.
  await page.locator('#upload-button').focus();
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.keyboard.press('Enter')]);
  await chooser.setFiles(join(scratch, 'pet.dat'));
  await page.locator('#replace[open]').waitFor();
  assert.equal(await focused(page), 'Keep Kudlen', 'the focus in the question');
  await page.keyboard.press('Escape');
  assert.equal(await focused(page), 'upload-button', 'the focus back on "Load save"');
  assert.equal((await game(page)).save, before.save, 'Esc in the question: the pet kept');
  // A click on the picture gives the game the focus.
  await page.locator('#screen').click();
  assert.equal(await focused(page), 'screen');
  await page.context().close();
});

test('the selected action is said once, and the keys that wait for the game',
    {timeout: 60000}, async () => {
  let page = await open(DESKTOP, {stored: pet});
  const said = [];
  await page.exposeFunction('heard', (text) => said.push(text));
  await page.evaluate(() => {
    for (const id of ['screen-text', 'waiting-said']) {
      const region = document.getElementById(id);
      new MutationObserver(() => region.textContent && heard(region.textContent))
          .observe(region, {childList: true, characterData: true, subtree: true});
    }
  });
  await playKeys(page, ['space', 'right', 'right', 'left'], 'selection');
  await page.waitForTimeout(100);
  const want = replay('selection', DAY, 'space,right,right,left,esc', join(scratch, 'pet.dat'))
      .said.trim().split('\n');
  assert.deepEqual(said.slice(-3), want.slice(-3), 'what Left and Right said');
  await page.context().close();

  // Keys pressed during the greeting wait; the line under the picture counts them and a screen
  // reader hears it once.
  page = await open(DESKTOP);
  await runTo(page, 'key');
  const line = page.locator('#waiting');
  assert.ok(!(await line.isVisible()), 'no line while nothing waits');
  await page.keyboard.press('Space');
  await page.clock.runFor(100);
  const heard = [];
  await page.exposeFunction('heardWaiting', (text) => heard.push(text));
  await page.evaluate(() => new MutationObserver(() => {
    const t = document.getElementById('waiting-said').textContent;
    if (t) heardWaiting(t);
  }).observe(document.getElementById('waiting-said'), {childList: true, characterData: true,
    subtree: true}));
  for (const key of ['ArrowRight', 'ArrowRight', 'Enter']) await page.keyboard.press(key);
  await page.waitForFunction(() => /^3 keys/.test(document.getElementById('waiting').textContent));
  assert.ok(await line.isVisible());
  await page.waitForTimeout(100);
  assert.equal(heard.length, 1, `said once: ${heard}`);
  await page.clock.runFor(40000);
  await line.waitFor({state: 'hidden'});
  await page.context().close();
});

// Each control that acts only on something: hidden before it, shown with it.
test('a control is there only once it acts', {timeout: 60000}, async () => {
  const page = await open(DESKTOP, {path: '?'});
  const hidden = async (ids) => {
    for (const id of ids) {
      assert.ok(!(await page.locator('#' + id).isVisible()), `#${id} hidden`);
    }
  };
  const shown = async (ids) => {
    for (const id of ids) assert.ok(await page.locator('#' + id).isVisible(), `#${id} shown`);
  };
  const onSave = ['download', 'calendar', 'remind', 'send'];
  await runTo(page, 'key');
  // A first visit: nothing kept yet, nothing recorded, no rescue, no end.
  await hidden([...onSave, 'recording', 'send-pet', 'aside', 'stuck', 'again', 'help-text',
    'waiting']);
  await shown(['upload-button', 'sound', 'record', 'hint']);
  await playKeys(page, ['space'], 'first visit');  // the new pet's save is written
  await shown(onSave);
  await hidden(['recording', 'hint']);
  await page.locator('#send').click();
  await shown(['send-pet']);
  // Recording: the link comes with the recording, which begins with the game.
  await Promise.all([page.waitForEvent('load'), page.locator('#record').click()]);
  // A click, not check(): the click reloads the page, and check() reads the switch back
  // from a page that may be going; the new page is asked instead.
  await page.waitForFunction(() => document.getElementById('record')?.checked);
  await runTo(page, 'key');
  await shown(['recording']);
  await page.context().close();
});
