// tools/serve_web.mjs against requests no browser sends: each gets its answer, and the server
// goes on serving the page afterwards; and the site's precompressed files, each sent as it is to
// the browser that accepts it, with nothing compressed as it is served.
//
// usage: node tests/tools/serve_web_test.mjs
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {connect} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {startServer} from '../../tools/serve_web.mjs';

const site = mkdtempSync(join(tmpdir(), 'kudlen-serve-test-'));
const PAGE = '<!doctype html><title>Kudlen</title>';
let server;

// A program written as `make web` writes it: itself, and its copies in brotli and gzip, each
// marked so that the answer shows which was sent.
const PROGRAM = 'the program';
before(async () => {
  writeFileSync(join(site, 'index.html'), PAGE);
  writeFileSync(join(site, 'kudlen.js'), PROGRAM);
  writeFileSync(join(site, 'kudlen.js.br'), 'brotli bytes');
  writeFileSync(join(site, 'kudlen.js.gz'), 'gzip bytes');
  server = await startServer(site);
});
after(() => {
  server?.close();
  rmSync(site, {recursive: true, force: true});
});

// Sends the request target as it is (an HTTP client library would mend it first; the server
// closes the connection after its answer) and gives the
// status code and the body.
function get(target, method = 'GET', headers = {}) {
  return new Promise((done, fail) => {
    const socket = connect(server.address().port, '127.0.0.1', () => {
      const more = Object.entries(headers).map(([name, value]) => `${name}: ${value}\r\n`).join('');
      socket.write(`${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\n${more}Connection: close\r\n\r\n`);
    });
    let answer = '';
    socket.setEncoding('latin1');
    socket.on('data', (chunk) => (answer += chunk));
    socket.on('error', fail);
    // A server that dropped the request answers nothing: fail instead of waiting for ever.
    socket.setTimeout(30000, () => fail(new Error(`no answer to ${method} ${target}`)));
    socket.on('end', () => {
      const status = Number(answer.split(' ')[1]);
      const head = answer.slice(0, answer.indexOf('\r\n\r\n')).split('\r\n').slice(1);
      const fields = Object.fromEntries(head.map((line) => {
        const colon = line.indexOf(':');
        return [line.slice(0, colon).toLowerCase(), line.slice(colon + 1).trim()];
      }));
      done({status, headers: fields, body: answer.slice(answer.indexOf('\r\n\r\n') + 4)});
    });
  });
}

test('each request gets its answer, and the page is served after every one', async () => {
  const cases = [
    {target: '//', status: 400},           // no path at all: a URL without a host
    {target: '/%E0%A4%A', status: 400},    // a broken escape
    {target: '/%', status: 400},
    {target: '/../index.html', status: 200},  // the URL's own rules keep it in the site
    {target: '/%2e%2e/%2e%2e/etc/passwd', status: 404},
    {target: '/missing.js', status: 404},
    {target: '/index.html', status: 404, method: 'POST'},
    {target: '/', status: 200},
  ];
  for (const {target, status, method} of cases) {
    assert.equal((await get(target, method)).status, status, `${method || 'GET'} ${target}`);
    const page = await get('/');
    assert.equal(page.status, 200, `the page after ${target}`);
    assert.match(page.body, /<title>Kudlen<\/title>/);
  }
});

test('the precompressed copy a request accepts, as it is; the file itself otherwise', async () => {
  const cases = [
    {accept: 'gzip, deflate, br', encoding: 'br', body: 'brotli bytes'},
    {accept: 'br;q=1.0, gzip;q=0.8', encoding: 'br', body: 'brotli bytes'},
    {accept: 'gzip', encoding: 'gzip', body: 'gzip bytes'},
    {accept: 'br;q=0, gzip', encoding: 'gzip', body: 'gzip bytes'},
    {accept: '*', encoding: 'br', body: 'brotli bytes'},
    {accept: 'identity', encoding: undefined, body: PROGRAM},
    {accept: undefined, encoding: undefined, body: PROGRAM},
  ];
  for (const {accept, encoding, body} of cases) {
    const answer = await get('/kudlen.js', 'GET', accept === undefined ? {} : {'Accept-Encoding': accept});
    assert.equal(answer.status, 200, `Accept-Encoding: ${accept}`);
    assert.equal(answer.headers['content-encoding'], encoding, `Accept-Encoding: ${accept}`);
    assert.equal(answer.body, body, `Accept-Encoding: ${accept}`);
    assert.equal(answer.headers['content-type'], 'text/javascript; charset=utf-8');
    assert.equal(answer.headers['vary'], 'Accept-Encoding');
    assert.equal(answer.headers['content-length'], String(body.length));
  }
  // A file with no copy beside it is sent as it is, never compressed on the way.
  const page = await get('/', 'GET', {'Accept-Encoding': 'gzip, br'});
  assert.equal(page.headers['content-encoding'], undefined);
  assert.equal(page.body, PAGE);
  // The copies are no pages of their own.
  assert.equal((await get('/kudlen.js.br')).status, 404);
});

test('a browser that has the file gets 304 and no body; a changed file anew', async () => {
  const first = await get('/kudlen.js', 'GET', {'Accept-Encoding': 'br'});
  assert.ok(first.headers['etag'], 'an ETag');
  assert.equal(first.headers['cache-control'], 'no-cache');
  const again = await get('/kudlen.js', 'GET', {'Accept-Encoding': 'br', 'If-None-Match': first.headers['etag']});
  assert.equal(again.status, 304);
  assert.equal(again.body, '');
  // The same name in another encoding is another file.
  const plain = await get('/kudlen.js', 'GET', {'If-None-Match': first.headers['etag']});
  assert.equal(plain.status, 200);
  assert.equal(plain.body, PROGRAM);
  writeFileSync(join(site, 'kudlen.js.br'), 'new brotli bytes');
  const changed = await get('/kudlen.js', 'GET', {'Accept-Encoding': 'br', 'If-None-Match': first.headers['etag']});
  assert.equal(changed.status, 200);
  assert.equal(changed.body, 'new brotli bytes');
});
