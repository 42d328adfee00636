// What the browser tests share: the skip (exit 77) when the web build or the browser driver is
// missing, and headless Chromium, the chromium on PATH or KUDLEN_CHROMIUM.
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
