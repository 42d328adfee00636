// What the browser tests share: Playwright's driver (or a skip, exit 77, without it) and the
// chromium it drives, the one on PATH or KUDLEN_CHROMIUM.
import {existsSync} from 'node:fs';
import {delimiter, join} from 'node:path';

export async function chromiumDriverOrSkip(testName) {
  try {
    return (await import('playwright-core')).chromium;
  } catch {
    console.log(`${testName} skipped: playwright-core is not installed (make web-test-deps)`);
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
