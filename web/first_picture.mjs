// The page's first steps put into the page as inline scripts, in place of their placeholders, so
// that they run while the page is read: title_picture.js in the head, with the title picture (a
// PNG the game's own code drew), and first_picture.js after the controls, with the screen's size
// and the fit's figure from the program's constants.
//
// usage: node web/first_picture.mjs PAGE.html title_picture.js first_picture.js constants.js
//                                   TITLE.png OUT.html
import {readFileSync, writeFileSync} from 'node:fs';
import {resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

const [pagePath, titleScriptPath, scriptPath, constantsPath, titlePath, outPath] = process.argv.slice(2);
const {WIDTH, HEIGHT, WHOLE_FACTOR_FILLS} = await import(pathToFileURL(resolve(constantsPath)).href);
const values = {WIDTH, HEIGHT, WHOLE_FACTOR_FILLS, TITLE_PNG: readFileSync(titlePath).toString('base64')};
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
