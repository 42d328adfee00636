// The Services contract (tests/contract/) held against the web backend: its program, built with
// the web build (build/web/contract/), runs the promises in headless Chromium on the page
// tests/web/contract.html, which answers the backend as the game's page does; the report is the
// one the other backends write.
//
// usage: node tests/web/contract_test.mjs CONTRACT_DIR
// The browser is the chromium on PATH, or KUDLEN_CHROMIUM.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {join, resolve} from 'node:path';
import {startServer} from '../../tools/serve_web.mjs';
import {CHROMIUM_ARGS, chromiumDriver, findChromium} from './browser.mjs';

const contractDir = resolve(process.argv[2] || '');
const chromium = await chromiumDriver('web contract test', join(contractDir, 'kudlen-contract.wasm'));

let server, browser;

before(async () => {
  const executablePath = findChromium();
  assert.ok(executablePath, 'no chromium on PATH (make deps), nor KUDLEN_CHROMIUM');
  server = await startServer(contractDir);
  browser = await chromium.launch({executablePath, args: CHROMIUM_ARGS});
});

after(async () => {
  await browser?.close();
  server?.close();
});

test('the web backend keeps every promise of the Services contract', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(server.url + 'contract.html');
  await page.waitForFunction(() => window.contractEnded !== null, null, {timeout: 120000});
  const report = await page.evaluate(() => window.contractReport);
  const code = await page.evaluate(() => window.contractEnded);
  console.log(report.join('\n'));
  assert.deepEqual(errors, []);
  const total = report.filter((line) => /^(kept|BROKEN) /.test(line)).length;
  assert.ok(total > 0, 'no promise ran');
  assert.deepEqual(report.filter((line) => !line.startsWith('kept ') && line !== '^C'),
      [`contract: ${total} of ${total} promises kept`]);
  assert.equal(code, 0);
  await page.close();
});
