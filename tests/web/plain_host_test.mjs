// The page on a plain static server (Python's http.server: Last-Modified, no Cache-Control), as a
// player's own host would serve it. From a host that is not this machine's name the page is no
// secure context (no Web Locks, no service worker): two tabs are still one game. From localhost
// the service worker keeps the page: a new build reaches the player at the next start of a game,
// although the browser's HTTP cache holds the old files, while a running game is never reloaded
// nor given the new build's files; and a build whose files do not all match (a program and a wasm
// of two builds) is never taken.
//
// usage: node tests/web/plain_host_test.mjs BUILD_DIR SITE_DIR
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {appendFileSync, cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, utimesSync}
  from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {CHROMIUM_ARGS, chromiumDriver, findChromium, playKeys} from './browser.mjs';

const [, siteDir] = process.argv.slice(2).map((p) => resolve(p));
const chromium = await chromiumDriver('plain host test', join(siteDir, 'kudlen.wasm'));
const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const scratch = mkdtempSync(join(tmpdir(), 'kudlen-plain-host-'));
const site = join(scratch, 'site');
let server, port, browser;

// The site's files as a host had them for a year: a browser may keep such files for weeks
// without asking again, by the heuristic of HTTP caching.
function copySite() {
  cpSync(siteDir, site, {recursive: true});
  const old = new Date(Date.now() - 365 * 24 * 3600 * 1000);
  for (const f of readdirSync(site)) utimesSync(join(site, f), old, old);
}

// A new build of the site, marked `mark` in index.html, kudlen.js and kudlen.wasm (a custom
// section, which the program ignores), sw.js made for it by the build's own step.
function newBuild(mark) {
  appendFileSync(join(site, 'index.html'), `<!-- ${mark} -->\n`);
  appendFileSync(join(site, 'kudlen.js'), `\n// ${mark}\n`);
  const name = Buffer.from(mark);
  appendFileSync(join(site, 'kudlen.wasm'), Buffer.concat([Buffer.from([0, name.length + 1,
    name.length]), name]));
  const listed = [...readFileSync(join(site, 'sw.js'), 'utf8').matchAll(/\['([^']+)', '/g)]
      .map((m) => m[1]).filter((f) => f !== './');
  execFileSync('cmake', [`-DSITE=${site}`, `-DTEMPLATE=${join(sourceDir, 'web/sw.js')}`,
    `-DFILES=${listed.join(',')}`, '-P', join(sourceDir, 'web/service_worker.cmake')]);
}

before(async () => {
  copySite();
  server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0',
    '--directory', site], {stdio: ['ignore', 'pipe', 'ignore']});
  port = await new Promise((done, fail) => {
    server.stdout.on('data', (d) => {
      const m = /port (\d+)/.exec(String(d));
      if (m) done(Number(m[1]));
    });
    server.on('exit', () => fail(new Error('http.server ended')));
  });
  browser = await chromium.launch({
    executablePath: findChromium(),
    args: [...CHROMIUM_ARGS, `--host-resolver-rules=MAP kudlen.test 127.0.0.1`],
  });
});

after(async () => {
  await browser?.close();
  server?.kill();
  rmSync(scratch, {recursive: true, force: true});
});

// Until `fn` holds in the page, whose document may be replaced on the way (a page that loads
// itself anew).
async function waitInPage(page, fn, ms = 30000) {
  for (const end = Date.now() + ms; Date.now() < end;) {
    try {
      if (await page.evaluate(fn)) return;
    } catch { /* the page loads anew */ }
    await new Promise((done) => setTimeout(done, 200));
  }
  assert.fail(`${fn} did not come to hold within ${ms} ms; the page: ${await pageNow(page)}`);
}

// What the page shows and which builds its service worker has, for a failure's message.
const pageNow = (page) => page.evaluate(async () => {
  const r = await navigator.serviceWorker?.getRegistration();
  const of = (w) => w ? `${w.state} ${new URL(w.scriptURL).pathname}` : 'none';
  return JSON.stringify({
    message: document.getElementById('message')?.textContent,
    state: window.kudlenState?.(),
    builds: [...new XMLSerializer().serializeToString(document).matchAll(/build \d/g)]
        .map((m) => m[0]),
    controller: of(navigator.serviceWorker?.controller),
    active: of(r?.active), waiting: of(r?.waiting), installing: of(r?.installing),
    caches: await caches.keys(),
  });
}).catch((e) => `not read: ${e.message}`);

const gameStarted = (page) => page.waitForFunction(() => window.kudlenPage?.started(), null,
    {timeout: 20000});

test('two tabs on a host that is no secure context are one game', async () => {
  const context = await browser.newContext();
  // Such a page has no audio worklet: the game plays silent, with no error on the way.
  const errors = [];
  context.on('weberror', (e) => errors.push(e.error().message));
  const first = await context.newPage();
  await first.goto(`http://kudlen.test:${port}/`);
  assert.deepEqual(await first.evaluate(() => [isSecureContext, 'locks' in navigator]),
      [false, false], 'a context without Web Locks');
  await gameStarted(first);
  const second = await context.newPage();
  await second.goto(`http://kudlen.test:${port}/`);
  await second.getByText('already open in another tab').waitFor({timeout: 10000});
  await second.waitForTimeout(2000);
  assert.equal(await second.evaluate(() => typeof Module.FS), 'undefined', 'a second game started');
  await first.close();
  await gameStarted(second);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a page that is no secure context plays its game silent to the end', async () => {
  // Such a page has no audio worklet: the speaker is never made, and no error is thrown on the
  // way (a speaker half made once threw at the game's first tone and left it stopped).
  const context = await browser.newContext();
  const errors = [];
  context.on('weberror', (e) => errors.push(e.error().message));
  const page = await context.newPage();
  await page.clock.install();
  await page.goto(`http://kudlen.test:${port}/`);
  for (const end = Date.now() + 20000; !await page.evaluate(() => window.kudlenPage?.started());) {
    assert.ok(Date.now() < end, 'the game never started');
    await page.clock.runFor(200);
  }
  assert.deepEqual([await page.locator('#sound').isVisible(),
    await page.locator('#no-sound').isVisible()], [false, true], 'a sound button that does nothing');
  const state = await playKeys(page, ['space', 'esc'], 'a silent game');
  assert.deepEqual([state.waits, await page.locator('#message').textContent(), errors],
      ['ended', 'Kudlen is saved in this browser.', []]);
  await context.close();
});

// The marks of the build that the page, its program and its wasm are of, as the page's own
// requests get them now (a file the page loads later, such as qrcode.js, comes the same way).
const buildsInPage = (page) => page.evaluate(async () => {
  const marks = (text) => [...text.matchAll(/build \d/g)].map((m) => m[0]).join() || 'build 1';
  const wasm = new TextDecoder('latin1').decode(await (await fetch('kudlen.wasm')).arrayBuffer());
  return {
    page: marks(new XMLSerializer().serializeToString(document)),
    program: marks(await (await fetch('kudlen.js')).text()),
    wasm: marks(wasm.slice(-20)),
  };
});
const oneBuild = (mark) => ({page: mark, program: mark, wasm: mark});

test('a new build waits while a game runs and is the next game; a mixed one never', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  const url = `http://localhost:${port}/`;
  await page.goto(url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await gameStarted(page);
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null),
      'the service worker keeps the page');

  // Found while the game runs, the new build is fetched whole although the HTTP cache holds the
  // old files, and waits: the page says so, is not reloaded, and whatever it loads now is still
  // of its own build.
  newBuild('build 2');
  const found = await page.evaluate(async () => {
    window.kudlenSamePage = true;
    const r = await navigator.serviceWorker.getRegistration();
    await r.update();
    const w = r.installing || r.waiting;
    if (w && w.state !== 'installed') {
      await new Promise((done) => w.addEventListener('statechange', () => {
        if (w.state !== 'installing') done();
      }));
    }
    return w?.state;
  });
  assert.equal(found, 'installed', 'the new build was not fetched whole');
  await page.getByText('A new version of Kudlen is ready').waitFor({timeout: 5000});
  // A second tab opened meanwhile waits for the game. Headless Chromium often lets the new build
  // take over the running game's page as that tab loads: the page
  // is not reloaded, and its files are still its own build's.
  const second = await context.newPage();
  await second.goto(url);
  await second.getByText('already open in another tab').waitFor({timeout: 10000});
  await page.waitForTimeout(2000);
  assert.deepEqual(await page.evaluate(() => [window.kudlenSamePage, kudlenState().waits]),
      [true, 'key'], 'the running game was reloaded');
  assert.deepEqual(await buildsInPage(page), oneBuild('build 1'));
  await second.close();

  // The player reloads: the next game is the new build's, the page, its program and its wasm,
  // and the old build's cache is gone.
  await page.reload();
  await waitInPage(page, async () => window.kudlenPage?.started() &&
      new XMLSerializer().serializeToString(document).includes('build 2'), 20000);
  assert.deepEqual(await buildsInPage(page), oneBuild('build 2'));
  assert.equal((await page.evaluate(() => caches.keys())).filter((n) => n !== 'kudlen-pages')
      .length, 1, 'the old build\'s cache is kept');

  // A build whose wasm is not the one its service worker was made with is refused whole.
  newBuild('build 3');
  appendFileSync(join(site, 'kudlen.wasm'), Buffer.from([0]));
  const state = await page.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    await r.update();
    const w = r.installing || r.waiting;
    if (!w || w.state === 'installed') return w ? 'installed' : 'none';
    return new Promise((done) => w.addEventListener('statechange', () => {
      if (w.state === 'redundant' || w.state === 'installed') done(w.state);
    }));
  });
  assert.equal(state, 'redundant', 'a build of mixed files was taken');
  await page.reload();
  await waitInPage(page, () => window.kudlenPage?.started());
  assert.deepEqual((await buildsInPage(page)).page, 'build 2', 'the page is not build 2');
  await context.close();
});
