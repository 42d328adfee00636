// The page on a plain static server (Python's http.server: Last-Modified, no Cache-Control), as a
// player's own host would serve it. From a host that is not this machine's name the page is no
// secure context (no Web Locks, no service worker): two tabs are still one game. From localhost
// the service worker keeps the page: a new build reaches the player at the next start of a game,
// although the browser's HTTP cache holds the old files, and a build whose files do not all match
// (a program and a wasm of two builds) is never taken.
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
import {CHROMIUM_ARGS, chromiumDriver, findChromium} from './browser.mjs';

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

// A new build of the site: index.html marked `mark`, sw.js made for it by the build's own step.
function newBuild(mark) {
  appendFileSync(join(site, 'index.html'), `<!-- ${mark} -->\n`);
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
  assert.fail(`${fn} did not come to hold within ${ms} ms`);
}

const gameStarted = (page) => page.waitForFunction(() => window.kudlenPage?.started(), null,
    {timeout: 20000});

test('two tabs on a host that is no secure context are one game', async () => {
  const context = await browser.newContext();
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
  await context.close();
});

test('a new build reaches the player at the next start of a game; a mixed one never', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  const url = `http://localhost:${port}/`;
  await page.goto(url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await gameStarted(page);
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null),
      'the service worker keeps the page');

  newBuild('build 2');
  await page.reload();
  // The new build is fetched whole although the HTTP cache holds the old files. Found before this
  // page's game starts, it takes over at once; found while the game runs, it waits and the page
  // says it is ready.
  const build2 = () => new XMLSerializer().serializeToString(document).includes('build 2');
  await waitInPage(page, async () => new XMLSerializer().serializeToString(document)
      .includes('build 2') || (/A new version of Kudlen is ready/
      .test(document.getElementById('message').textContent) &&
      (await navigator.serviceWorker.getRegistration()).waiting !== null));
  // The next start of a game is the new build's: the page asks the waiting build to take over
  // (headless Chromium does not always let it while the old one is answering the page), and a
  // page opened anew has it in any case.
  let next = page;
  if (!(await page.evaluate(build2))) {
    await page.reload();
    try {
      await waitInPage(page, build2, 5000);
    } catch {
      await page.close();
      next = await context.newPage();
      await next.goto(url);
      await waitInPage(next, build2);
    }
  }
  await waitInPage(next, () => window.kudlenPage?.started());

  // A build whose wasm is not the one its service worker was made with is refused whole.
  newBuild('build 3');
  appendFileSync(join(site, 'kudlen.wasm'), Buffer.from([0]));
  const state = await next.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    await r.update();
    const w = r.installing || r.waiting;
    if (!w || w.state === 'installed') return w ? 'installed' : 'none';
    return new Promise((done) => w.addEventListener('statechange', () => {
      if (w.state === 'redundant' || w.state === 'installed') done(w.state);
    }));
  });
  assert.equal(state, 'redundant', 'a build of mixed files was taken');
  await next.reload();
  await waitInPage(next, () => window.kudlenPage?.started());
  assert.ok(await next.evaluate(() => new XMLSerializer().serializeToString(document).includes('build 2') &&
      !new XMLSerializer().serializeToString(document).includes('build 3')), 'the page is still build 2');
  await context.close();
});
