// The page's first steps put into the page as inline scripts, in place of their placeholders, so
// that they run while the page is read: title_picture.js in the head, with the title picture
// (kudlen-replay's picture of it, as raw RGB: ImageMagick's convert TITLE.png rgb:TITLE.rgb), and
// first_picture.js after the controls, each with the screen's size and the fit's figure from the
// program's constants.
//
// usage: node web/first_picture.mjs PAGE.html title_picture.js first_picture.js constants.js
//                                   TITLE.rgb OUT.html
import {readFileSync, writeFileSync} from 'node:fs';
import {resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

const [pagePath, titleScriptPath, scriptPath, constantsPath, titlePath, outPath] = process.argv.slice(2);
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
function inline(page, placeholder, path) {
  const script = readFileSync(path, 'utf8').replace(/@([A-Z_]+)@/g, (all, name) => {
    if (values[name] === undefined) throw new Error(`${path}: nothing for ${all}`);
    return String(values[name]);
  });
  if (script.includes('</script')) throw new Error(`${path}: would end its own script`);
  if (!page.includes(placeholder)) throw new Error(`${pagePath}: no place for ${path}`);
  return page.replace(placeholder, () => `<script>\n${script}</script>`);
}
const page = inline(inline(readFileSync(pagePath, 'utf8'), '<!-- the title picture -->', titleScriptPath),
    '<!-- the first picture -->', scriptPath);
writeFileSync(outPath, page);
