// The rules as the page shows them under the picture, made at build time from the README's
// table of the care actions and the notes after it, so that the page, the README and the manual
// (both checked against the game's rule table by tests/manual_test.cpp) say the same.
//
// usage: node web/rules_table.mjs README.md index.html OUT.html
// Writes index.html with its rules placeholder replaced by the table as HTML.
import {readFileSync, writeFileSync} from 'node:fs';

const [readmePath, pagePath, outPath] = process.argv.slice(2);
const PLACEHOLDER = '<!-- the rules, from the README -->';
const lines = readFileSync(readmePath, 'utf8').split('\n');

const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
// The README's inline marks: **bold** and `code`.
const inline = (text) => escape(text).replace(/\*\*(.+?)\*\*/g, '<strong>$1</strong>')
    .replace(/`(.+?)`/g, '<code>$1</code>');
const cells = (line) => line.trim().replace(/^\||\|$/g, '').split('|').map((c) => c.trim());

const header = lines.findIndex((l) => /^\| Action \| Good hours \|/.test(l));
if (header < 0) throw new Error(`${readmePath}: no table of the care actions`);
// The paragraph before the table.
let start = header - 1;
while (start > 0 && lines[start] === '') --start;
while (start > 0 && lines[start - 1] !== '') --start;
const intro = lines.slice(start, header).join(' ').trim();
// The table's rows, then the list after it (each item with its continued lines).
let at = header + 2;
const rows = [];
while (lines[at]?.startsWith('|')) rows.push(cells(lines[at++]));
while (lines[at] === '') ++at;
const items = [];
while (lines[at]?.startsWith('- ') || (items.length && lines[at]?.startsWith('  '))) {
  if (lines[at].startsWith('- ')) items.push(lines[at].slice(2).trim());
  else items[items.length - 1] += ' ' + lines[at].trim();
  ++at;
}
if (!rows.length || !items.length) throw new Error(`${readmePath}: the rules table is not whole`);

const html = [
  `<p>${inline(intro)}</p>`,
  '<div class="table"><table>',
  `<thead><tr>${cells(lines[header]).map((c) => `<th scope="col">${inline(c)}</th>`).join('')}</tr></thead>`,
  '<tbody>',
  ...rows.map(([name, ...rest]) =>
    `<tr><th scope="row">${inline(name)}</th>${rest.map((c) => `<td>${inline(c)}</td>`).join('')}</tr>`),
  '</tbody></table></div>',
  '<ul>', ...items.map((item) => `<li>${inline(item)}</li>`), '</ul>',
].join('\n');

const page = readFileSync(pagePath, 'utf8');
if (!page.includes(PLACEHOLDER)) throw new Error(`${pagePath}: no place for the rules`);
writeFileSync(outPath, page.replace(PLACEHOLDER, html));
