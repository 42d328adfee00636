// The page's figures in headless Chromium, each a ratio to a floor measured in the same round:
// the first picture against a page that draws one 640 x 480 canvas, and, while the game plays
// (the title's key, then every care animation), the longest task of the page's main thread
// against a 60 Hz display frame (and the longest of each kind, with its cause), the canvas
// uploads in one display frame, and the mean time of an upload of the part that changed (a
// rectangle of rows and columns) against a whole-canvas putImageData in the same page.
//
// usage: node bench/web_bench.mjs SITE_DIR [ROUNDS]   (make bench runs it after make web)
// The browser is the chromium on PATH, or KUDLEN_CHROMIUM; playwright-core comes from tests/web.
import {existsSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {delimiter, dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {startServer} from '../tools/serve_web.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const siteDir = resolve(process.argv[2] || 'build-web');
const rounds = Number(process.argv[3] || 5);
if (!existsSync(join(siteDir, 'kudlen.wasm'))) {
  console.log(`web bench skipped: no web build in ${siteDir} (make web)`);
  process.exit(0);
}
let chromium;
try {
  ({chromium} = createRequire(join(here, '../tests/web/package.json'))('playwright-core'));
} catch {
  console.log('web bench skipped: playwright-core is not installed (make web-test-deps)');
  process.exit(0);
}
function findChromium() {
  if (process.env.KUDLEN_CHROMIUM) return process.env.KUDLEN_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter))
    for (const name of ['chromium', 'chromium-browser'])
      if (existsSync(join(dir, name))) return join(dir, name);
  return null;
}

const FRAME_MS = 1000 / 60;
// The floor of the first picture: a page that draws one canvas of the game's size at once.
const ONE_CANVAS = `<!doctype html><meta charset="utf-8"><title>one canvas</title>
<canvas id="screen" width="640" height="480"></canvas><script>
const c = document.getElementById('screen').getContext('2d', {alpha: false});
const rgba = new Uint8ClampedArray(640 * 480 * 4);
for (let i = 0; i < rgba.length; i += 4) rgba[i] = rgba[i + 3] = 255;
c.putImageData(new ImageData(rgba, 640, 480), 0, 0);
</script>`;

// Counts the canvas uploads, when the first came, and the most in one display frame.
function countUploads() {
  const seen = (window.__uploads = {any: -1, first: -1, total: 0, thisFrame: 0, mostInAFrame: 0,
    started: -1, bands: null});
  window.addEventListener('kudlen-started', () => (seen.started = performance.now()));
  for (const kind of [CanvasRenderingContext2D, OffscreenCanvasRenderingContext2D]) {
    const put = kind.prototype.putImageData;
    kind.prototype.putImageData = function(...args) {
      // The first upload of any page, and the first of the game (once its graphics are open).
      if (seen.any < 0) seen.any = performance.now();
      if (seen.first < 0 && seen.started >= 0) seen.first = performance.now();
      ++seen.total;
      seen.mostInAFrame = Math.max(seen.mostInAFrame, ++seen.thisFrame);
      if (seen.bands) {
        seen.bands.push(args.length === 7 ? args.slice(3)
                                          : [0, 0, args[0].width, args[0].height]);
      }
      return put.apply(this, args);
    };
  }
  // Runs before every other frame callback: a frame's count starts at 0.
  const frame = () => {
    seen.thisFrame = 0;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

// Milliseconds from the navigation's start to the first picture on the canvas (the title picture
// drawn ahead, or the first canvas upload where there is none) and to the game's own first
// picture (its first canvas upload), in a fresh profile.
async function firstPicture(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(countUploads);
  await page.goto(url);
  await page.waitForFunction(() => window.__uploads.first >= 0 || (window.__uploads.any >= 0 &&
      !window.kudlenFirst), null, {timeout: 30000});
  // The game's page marks the moment it has put the title picture drawn ahead on its canvas.
  const [any, game, poster] = await page.evaluate(() => [window.__uploads.any, window.__uploads.first,
    performance.getEntriesByName('kudlen-title-drawn')[0]?.startTime ?? -1]);
  const ms = poster >= 0 ? poster : any;
  // When each file had come in, and the page's steps, for the round's line: the document parsed,
  // its modules run (DOMContentLoaded), the game's graphics open.
  const files = await page.evaluate(() => {
    const n = performance.getEntriesByType('navigation')[0];
    return performance.getEntriesByType('resource')
        .filter((r) => r.responseEnd <= window.__uploads.first)
        .map((r) => `${r.name.replace(/^.*\//, '')} ${r.startTime.toFixed(0)}-${r.responseEnd.toFixed(0)}`)
        .concat([`title picture drawn ahead ${(performance.getEntriesByName('kudlen-title-drawn')[0]?.startTime ?? -1).toFixed(0)}`,
          `parsed ${n.domInteractive.toFixed(0)}`, `modules run ${n.domContentLoadedEventStart.toFixed(0)}`,
          `game's graphics open ${window.__uploads.started.toFixed(0)}`]);
  });
  await context.close();
  return {ms, game, files};
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const spread = (v) => `${median(v).toFixed(2)} [${Math.min(...v).toFixed(2)} - ${Math.max(...v).toFixed(2)}]`;

// What a trace event did, in a few words: the event's name and what it names (the DOM event's
// type, the script and line of a function call, the timer).
function describe(e) {
  const d = e.args?.data || {};
  if (e.name === 'EventDispatch') return `${d.type} event`;
  if (e.name === 'FunctionCall') {
    const where = d.url ? `${d.url.replace(/^.*\//, '')}:${d.lineNumber ?? '?'}` : '';
    return `call of ${d.functionName || 'a function'}${where ? ' (' + where + ')' : ''}`;
  }
  if (e.name === 'TimerFire') return 'timer';
  if (e.name === 'FireAnimationFrame') return 'animation frame';
  if (e.name === 'EvaluateScript') return `script ${String(d.url || '').replace(/^.*\//, '')}`;
  return e.name;
}

// The longest task of each kind on the page's main thread: its kind is what the task ran (its
// longest part: a key's event, a timer, an animation frame, ...), its cause the chain of the
// longest parts inside it, as far down as the trace names them.
function tasksByKind(events, main) {
  const onMain = events.filter((e) => e.ph === 'X' && main.has(`${e.pid}:${e.tid}`));
  onMain.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const tasks = onMain.filter((e) => e.name === 'RunTask');
  const inside = (outer) => onMain.filter((e) => e !== outer && e.ts >= outer.ts &&
      e.ts + e.dur <= outer.ts + outer.dur && e.name !== 'RunTask');
  const kinds = new Map();
  const start = tasks.length ? tasks[0].ts : 0;
  for (const task of tasks) {
    if (task.dur < 1000) continue;  // under a millisecond: no part of the figure
    const parts = inside(task);
    const chain = [];
    let outer = null, within = parts;
    for (let depth = 0; depth < 6 && within.length; ++depth) {
      // The scheduler's own wrappers name nothing.
      const named = within.filter((e) => !/RunTask/.test(e.name));
      if (!named.length) break;
      const longest = named.reduce((a, b) => (b.dur > a.dur ? b : a));
      if (outer && longest.dur < 0.2 * outer.dur) break;
      chain.push(`${describe(longest)} ${(longest.dur / 1000).toFixed(1)} ms`);
      outer = longest;
      within = within.filter((e) => e !== longest && e.ts >= longest.ts &&
          e.ts + e.dur <= longest.ts + longest.dur);
    }
    const kind = chain.length ? chain[0].replace(/ [0-9.]+ ms$/, '') : 'the browser\'s own work';
    const known = kinds.get(kind);
    if (!known || known.ms < task.dur / 1000)
      kinds.set(kind, {ms: task.dur / 1000, atMs: (task.ts - start) / 1000, cause: chain.join(' > ')});
  }
  return kinds;
}

// The game played through every animation, help and a new pet, traced: the longest task of the
// page's main thread once the title picture is up (of every kind, with its cause), and the most
// canvas uploads in one display frame.
async function play(browser, server) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(countUploads);
  await page.goto(server.url);
  await page.waitForFunction(() => window.__uploads.first >= 0, null, {timeout: 30000});
  await page.waitForTimeout(500);
  await browser.startTracing(page, {categories: ['disabled-by-default-devtools.timeline']});
  // The parts (x, y, width, height) the page uploads from here on, while it plays.
  await page.evaluate(() => (window.__uploads.bands = []));
  // The title, then each of the six care actions from the menu, each waited through.
  await page.keyboard.press('Space');
  await page.waitForTimeout(1500);
  const lengths = [4000, 4000, 6000, 6000, 16000, 6000];
  for (let action = 0; action < 6; ++action) {
    await page.keyboard.press('Enter');
    await page.waitForTimeout(lengths[action]);
    await page.keyboard.press('Space');  // past any message the action leaves
    await page.waitForTimeout(500);
    await page.keyboard.press('ArrowRight');
    await page.waitForTimeout(300);
  }
  // Help and its pages, a new pet (N) and its title, then Esc, which saves and leaves.
  for (const key of ['F1', 'ArrowRight', 'ArrowLeft', 'Escape', 'n', 'Space', 'Escape']) {
    await page.keyboard.press(key);
    await page.waitForTimeout(1000);
  }
  const trace = JSON.parse((await browser.stopTracing()).toString());
  const uploads = await page.evaluate(() => window.__uploads);
  // The same uploads again in the same page, each of the parts played (putImageData's dirty
  // rectangle) and, in turn, each as a whole-canvas putImageData, of pictures of the game's size;
  // each upload made to happen by reading a pixel back (the canvas would otherwise only record
  // it), which costs both the same. The mean time of an upload of each, over 3 turns.
  Object.assign(uploads, await page.evaluate(() => {
    const c = new OffscreenCanvas(640, 480).getContext('2d', {alpha: false});
    const pictures = [0, 1].map((k) => new ImageData(new Uint8ClampedArray(640 * 480 * 4).fill(k ? 170 : 85), 640, 480));
    const bands = window.__uploads.bands;
    window.__uploads.bands = null;  // these uploads are not the page's
    const mean = (list) => {
      const t0 = performance.now();
      list.forEach(([x, y, w, h], i) => {
        c.putImageData(pictures[i % 2], 0, 0, x, y, w, h);
        c.getImageData(0, 0, 1, 1);
      });
      return (performance.now() - t0) / list.length;
    };
    const band = [], whole = [];
    for (let turn = 0; turn < 3; ++turn) {
      band.push(mean(bands));
      whole.push(mean(bands.map(() => [0, 0, 640, 480])));
    }
    const count = Math.max(1, bands.length);
    const rows = bands.reduce((sum, [, , , h]) => sum + h, 0) / count;
    const share = bands.reduce((sum, [, , w, h]) => sum + w * h, 0) / count / (640 * 480);
    return {bandMs: band.sort()[1], wholeMs: whole.sort()[1], rows, share, played: bands.length};
  }));
  await context.close();
  const events = trace.traceEvents || trace;
  const main = new Set(events.filter((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain')
      .map((e) => `${e.pid}:${e.tid}`));
  const kinds = tasksByKind(events, main);
  const longest = Math.max(0, ...[...kinds.values()].map((k) => k.ms));
  return {longest, kinds, uploads};
}

const floorSite = mkdtempSync(join(tmpdir(), 'kudlen-web-bench-'));
writeFileSync(join(floorSite, 'index.html'), ONE_CANVAS);
const server = await startServer(siteDir);
const floorServer = await startServer(floorSite);
const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
});
try {
  const first = [], floor = [], firstRatio = [], game = [], gameRatio = [], longest = [], most = [],
    band = [], bandRows = [], bandShare = [], whole = [], bandRatio = [];
  let bandsPlayed = 0;
  const kinds = new Map();  // over every round: the longest task of each kind, with its cause
  for (let round = 0; round < rounds; ++round) {
    const f = (await firstPicture(browser, floorServer.url)).ms;
    const {ms: g, game: own, files} = await firstPicture(browser, server.url);
    floor.push(f), first.push(g), firstRatio.push(g / f), game.push(own), gameRatio.push(own / f);
    const p = await play(browser, server);
    console.log(`round ${round + 1} of ${rounds}: first picture ${g.toFixed(1)} ms, the game's own ${own.toFixed(1)} ms (the bare page ${f.toFixed(1)} ms), longest task ${p.longest.toFixed(1)} ms`);
    console.log(`  files before the first picture (ms from the navigation, asked - received): ${files.join(', ')}`);
    longest.push(p.longest / FRAME_MS), most.push(p.uploads.mostInAFrame);
    band.push(p.uploads.bandMs), whole.push(p.uploads.wholeMs);
    bandRatio.push(p.uploads.bandMs / p.uploads.wholeMs), bandRows.push(p.uploads.rows);
    bandShare.push(p.uploads.share * 100);
    bandsPlayed = p.uploads.played;
    for (const [kind, k] of p.kinds)
      if (!kinds.has(kind) || kinds.get(kind).ms < k.ms) kinds.set(kind, {...k, round});
  }
  console.log(`\nThe page: each figure over its floor in the same round; the median of ${rounds} rounds [lowest - highest].`);
  const row = (figure, floorName, floorValue, ratio, goal, met) =>
    console.log(`${figure.padEnd(44)} ${floorName.padEnd(34)} ${floorValue.padStart(12)} ${ratio.padStart(22)} ${goal.padStart(8)} ${met === null ? '' : met ? 'met' : 'NOT MET'}`);
  row('figure', 'floor', 'floor', 'ratio', 'goal', true);
  row('first picture after navigation', 'a page that draws one canvas', `${median(floor).toFixed(1)} ms`,
      spread(firstRatio), '<= 2', median(firstRatio) <= 2);
  // The same picture from the game's own code in the browser: its first present.
  row('  the game\'s own first present', 'the same', `${median(floor).toFixed(1)} ms`,
      spread(gameRatio), '-', null);
  row('longest task during play', 'a 60 Hz display frame', `${FRAME_MS.toFixed(1)} ms`,
      spread(longest), '<= 0.5', median(longest) <= 0.5);
  row('canvas uploads in one display frame', '-', '-', spread(most), '<= 1', median(most) <= 1);
  row('band upload of play (mean)', 'a whole-canvas putImageData', `${(median(whole) * 1000).toFixed(0)} us`,
      spread(bandRatio), '<= 0.25', median(bandRatio) <= 0.25);
  console.log(`(the first picture ${spread(first)} ms, the game's own ${spread(game)} ms; a band upload ${spread(band.map((m) => m * 1000))} us, ` +
      `${spread(bandRows)} rows of 480 and ${spread(bandShare)} % of the pixels on average, ${bandsPlayed} uploads)`);
  console.log('The longest task of each kind while playing, over all rounds, in display frames, and its cause:');
  for (const [kind, k] of [...kinds].sort((a, b) => b[1].ms - a[1].ms))
    console.log(`  ${(k.ms / FRAME_MS).toFixed(2).padStart(5)}  ${kind.padEnd(28)} ${k.ms.toFixed(1)} ms at ${(k.atMs / 1000).toFixed(1)} s of round ${k.round + 1}: ${k.cause}`);
} finally {
  await browser.close();
  server.close();
  floorServer.close();
  rmSync(floorSite, {recursive: true, force: true});
}
