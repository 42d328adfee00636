// What the browser tests share: the skip (exit 77) when the web build or the browser driver is
// missing, and headless Chromium, the chromium on PATH or KUDLEN_CHROMIUM.
import assert from 'node:assert/strict';
import {existsSync} from 'node:fs';
import {delimiter, join} from 'node:path';

// Playwright's chromium driver, once `file` (a program of the web build) is there; otherwise the
// test named `name` is skipped, with what to make.
export async function chromiumDriver(name, file) {
  if (!existsSync(file)) {
    console.log(`${name} skipped: no ${file} (make web)`);
    process.exit(77);
  }
  try {
    return (await import('playwright-core')).chromium;
  } catch {
    console.log(`${name} skipped: playwright-core is not installed (make web-test-deps)`);
    process.exit(77);
  }
}

export function findChromium() {
  if (process.env.KUDLEN_CHROMIUM) return process.env.KUDLEN_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (existsSync(join(dir, name))) return join(dir, name);
    }
  }
  return null;
}

// Chromium without its calls home, which this machine's closed network refuses.
export const CHROMIUM_ARGS = ['--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// The save file's `bytes` in the browser profile's storage at the first load of a page (a
// reload keeps what the page stored since), as the page keeps it.
export function storeSave(context, bytes) {
  return context.addInitScript((digits) => {
    if (!sessionStorage.getItem('kudlen-test-seeded')) {
      sessionStorage.setItem('kudlen-test-seeded', '1');
      localStorage.setItem('kudlen.dat', digits);
    }
  }, Buffer.from(bytes).toString('hex'));
}

// kudlen-replay's key names as the browser's keys.
const BROWSER_KEYS = {enter: 'Enter', esc: 'Escape', space: 'Space', left: 'ArrowLeft',
  right: 'ArrowRight', f1: 'F1', 'alt+f7': 'Alt+F7', 'ctrl+break': 'Control+Pause'};
export const browserKey = (name) => BROWSER_KEYS[name] || (/^[a-z]$/.test(name) ? name : null) ||
    (/^[A-Z]$/.test(name) ? 'Shift+' + name : null);

// Runs the game as fast as it lets itself be run: each pause to its end at once, each key pressed
// when the game waits for one, until it ends or waits with no key left. Gives the game's state.
export async function playKeys(page, names, what) {
  const keys = [...names];
  const until = Date.now() + 60000;
  for (;;) {
    assert.ok(Date.now() < until, `${what}: the game never came to its end`);
    const state = await page.evaluate(() => ({...kudlenState(), now: performance.now()}));
    if (state.waits === 'ended' || (state.waits === 'key' && !keys.length)) return state;
    if (state.waits === 'key') {
      const key = browserKey(keys.shift());
      assert.ok(key, `${what}: a key the page cannot press`);
      await page.keyboard.press(key);
    } else if (state.waits === 'pause') {
      await page.clock.runFor(Math.max(0, Math.ceil(state.untilMs - state.now)));
    } else {
      await new Promise((r) => setTimeout(r, 10));
    }
  }
}

