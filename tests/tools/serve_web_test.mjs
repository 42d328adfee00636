// tools/serve_web.mjs against requests no browser sends: each gets its answer, and the server
// goes on serving the page afterwards.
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

before(async () => {
  writeFileSync(join(site, 'index.html'), PAGE);
  server = await startServer(site);
});
after(() => {
  server?.close();
  rmSync(site, {recursive: true, force: true});
});

// Sends the request target as it is (an HTTP client library would mend it first; the server
// closes the connection after its answer) and gives the
// status code and the body.
function get(target, method = 'GET') {
  return new Promise((done, fail) => {
    const socket = connect(server.address().port, '127.0.0.1', () => {
      socket.write(`${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);
    });
    let answer = '';
    socket.setEncoding('latin1');
    socket.on('data', (chunk) => (answer += chunk));
    socket.on('error', fail);
    // A server that dropped the request answers nothing: fail instead of waiting for ever.
    socket.setTimeout(30000, () => fail(new Error(`no answer to ${method} ${target}`)));
    socket.on('end', () => {
      const status = Number(answer.split(' ')[1]);
      done({status, body: answer.slice(answer.indexOf('\r\n\r\n') + 4)});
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
