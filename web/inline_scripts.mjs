// The page's first steps put into the page as inline scripts, so that they run while the page is
// read, each in place of its placeholder "<!-- inline NAME.js -->": the title picture in the
// head, the picture's fit and the keys kept for the game after the controls; and its style
// sheet, whose request of its own held every script after it back.
// What they hold from the build: the screen's size and the fit's figure from the program's
// constants, and the title picture (kudlen-replay's picture of it, as raw RGB: ImageMagick's
// convert TITLE.png rgb:TITLE.rgb).
//
// usage: node web/inline_scripts.mjs PAGE.html constants.js TITLE.rgb OUT.html FILE.js|FILE.css...
import {readFileSync, writeFileSync} from 'node:fs';
import {basename, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

const [pagePath, constantsPath, titlePath, outPath, ...scripts] = process.argv.slice(2);
const {WIDTH, HEIGHT, WHOLE_FACTOR_FILLS} = await import(pathToFileURL(resolve(constantsPath)).href);
const rgb = readFileSync(titlePath);
if (rgb.length !== WIDTH * HEIGHT * 3) throw new Error(`${titlePath}: not a ${WIDTH} x ${HEIGHT} picture`);
// Its colours (the game's 16 at most), and its pixels as runs of pairs: [pair, count] bytes.
const colours = [], runs = [];
const colourAt = (i) => {
  const c = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  if (!colours.includes(c)) colours.push(c);
  if (colours.length > 16) throw new Error(`${titlePath}: more than 16 colours`);
  return colours.indexOf(c);
};
for (let i = 0; i < WIDTH * HEIGHT; i += 2) {
  const pair = colourAt(i) << 4 | colourAt(i + 1);
  const last = runs.length - 2;
  if (last >= 0 && runs[last] === pair && runs[last + 1] < 255) ++runs[last + 1];
  else runs.push(pair, 1);
}
const values = {WIDTH, HEIGHT, WHOLE_FACTOR_FILLS,
  TITLE_COLOURS: colours.map((c) => '0x' + c.toString(16).padStart(6, '0')).join(', '),
  TITLE_RUNS: Buffer.from(runs).toString('base64')};
// A script, or the page's style sheet (NAME.css) as its <style>.
function inline(page, path) {
  const placeholder = `<!-- inline ${basename(path)} -->`;
  const tag = path.endsWith('.css') ? 'style' : 'script';
  const text = readFileSync(path, 'utf8').replace(/@([A-Z_]+)@/g, (all, name) => {
    if (values[name] === undefined) throw new Error(`${path}: nothing for ${all}`);
    return String(values[name]);
  });
  if (text.includes(`</${tag}`)) throw new Error(`${path}: would end its own ${tag}`);
  if (!page.includes(placeholder)) throw new Error(`${pagePath}: no place for ${path}`);
  return page.replace(placeholder, () => `<${tag}>\n${text}</${tag}>`);
}
const page = scripts.reduce(inline, readFileSync(pagePath, 'utf8'));
if (/<!-- inline /.test(page)) throw new Error(`${pagePath}: a placeholder with no script`);
writeFileSync(outPath, page);
